#include "platform/CanberraSound.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Without a sound device the real service stays silent; it must neither block
// the caller nor fail on names that cannot be played.
TEST(CanberraSound, NeverBlocksTheCallerWhateverTheName)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("alarm.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = dir.filePath(QStringLiteral("not-a-wave.wav"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();

    CanberraSound sound;
    sound.MessageBeep();
    for (const QString& name : {fifo, text, dir.path(), dir.filePath(QStringLiteral("gone.wav")),
                                QString()})
        sound.PlaySoundAsync(name);
    for (int i = 0; i < 100; ++i)
        sound.MessageBeep();
}

} // namespace
