// SPDX-License-Identifier: MIT
// A stand-in for libcanberra.so.0 whose play never returns, as the real one
// does on a file whose read blocks. Found through LD_LIBRARY_PATH by the
// program's own dlopen. When the play begins it makes the file named by
// VORNIC_TEST_PLAYING, so the test knows the sound thread is stuck.
#include <canberra.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

int g_context;

} // namespace

extern "C" {

int ca_context_create(ca_context** c)
{
    *c = reinterpret_cast<ca_context*>(&g_context);
    return CA_SUCCESS;
}

int ca_context_change_props(ca_context*, ...)
{
    return CA_SUCCESS;
}

int ca_context_open(ca_context*)
{
    return CA_SUCCESS;
}

int ca_context_play(ca_context*, uint32_t, ...)
{
    if (const char* marker = std::getenv("VORNIC_TEST_PLAYING")) {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    for (;;)
        ::pause();
}

int ca_context_destroy(ca_context*)
{
    return CA_SUCCESS;
}

int ca_context_playing(ca_context*, uint32_t, int* playing)
{
    *playing = 1;
    return CA_SUCCESS;
}

const char* ca_strerror(int)
{
    return "blocked";
}

} // extern "C"
