// SPDX-License-Identifier: MIT
#ifdef VORNIC_TEST_CORE
#include <QCoreApplication>
#else
#include <QApplication>
#endif
#include <QLocale>

#include <gmock/gmock.h>

#include <clocale>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // Test discovery runs at build time without the test environment: list
    // the tests before anything needs a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale::c());
#ifdef VORNIC_TEST_CORE
    // The core layer's tests reach no window.
    QCoreApplication app(argc, argv);
#else
    QApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
