#include <QCoreApplication>

#include <gtest/gtest.h>

// The HTTP service and the bridge answer through the Qt event loop, so the tests run
// with an application object that the helpers spin while they wait.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
