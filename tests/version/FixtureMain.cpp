// SPDX-License-Identifier: MIT
// An executable of our own for the version tests; whether it carries the
// version data depends on what it is linked with.
int main()
{
    return 0;
}
