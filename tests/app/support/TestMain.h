#pragma once

// main() of a window test: the program's own application object (so that an
// exception escaping a handler is reported as in the program) and QtTest.

#include "app/Application.h"

#include <QtTest>

#define SORRELBY_APP_TEST_MAIN(TestClass)                                 \
    int main(int argc, char *argv[])                                      \
    {                                                                     \
        sorrelby::Application application(argc, argv);                    \
        application.setQuitOnLastWindowClosed(false);                     \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        TestClass test;                                                   \
        return QTest::qExec(&test, argc, argv);                           \
    }
