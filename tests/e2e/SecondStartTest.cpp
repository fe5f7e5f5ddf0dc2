#include "model/AppDelegate.h"
#include "platform/HomeLock.h"

#include "common/ChildProcess.h"
#include "common/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Long enough for the sanitized application to start on a loaded machine.
constexpr int StartMs = 120000;

// The application itself, started as a person starts it, on the home given.
bool startApplication(testsupport::ChildProcess& copy, const QString& home)
{
    copy.setEnvironment("KIVOTAB_HOME", home);
    copy.setEnvironment("QT_QPA_PLATFORM", "offscreen");
    return copy.start(QStringLiteral(KIVOTAB_APPLICATION), {});
}

} // namespace

// However the copy that held the home ended, the next start has it; while one runs, a second
// start says so where whoever started it reads it, and waits for nothing but the person.
TEST(SecondStart, TheApplicationOnAHomeInUseSaysSoAndTheHomeIsFreedWhenTheCopyDies)
{
    const QString home = testsupport::homePath() + "/home";
    ASSERT_TRUE(QDir().mkpath(home));
    testsupport::ChildProcess first;
    ASSERT_TRUE(startApplication(first, home)) << first.report();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return platform::HomeLock::isHeld(home) || !first.running(); }, StartMs));
    ASSERT_TRUE(first.running()) << first.report();

    testsupport::ChildProcess second;
    ASSERT_TRUE(startApplication(second, home)) << second.report();
    const QByteArray said
        = AppDelegate::AlreadyRunningMessage.arg("Kivotab", QDir::toNativeSeparators(home))
              .toLocal8Bit();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return second.standardError().contains(said) || !second.running(); }, StartMs))
        << second.report();
    EXPECT_TRUE(second.standardError().contains(said)) << second.report();
    EXPECT_TRUE(second.running()) << "it shows the message until it is read";
    second.kill();
    EXPECT_TRUE(first.running()) << first.report();
    EXPECT_TRUE(platform::HomeLock::isHeld(home));

    first.kill();
    EXPECT_TRUE(first.killedBySignal()) << first.report();
    EXPECT_FALSE(platform::HomeLock::isHeld(home));
    testsupport::ChildProcess third;
    ASSERT_TRUE(startApplication(third, home)) << third.report();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return platform::HomeLock::isHeld(home) || !third.running(); }, StartMs));
    EXPECT_TRUE(third.running()) << third.report();
    EXPECT_FALSE(third.standardError().contains(said)) << third.report();
    third.kill();
}
