// The error box message and the guarded step mechanism.
#include "shell/Constants.h"
#include "shell/DisplayText.h"
#include "shell/GuardedHandler.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Keeps every reported message in order, so a test can count them and read their text instead of
// seeing a box.
struct RecordingReporter final : ErrorReporter {
    QStringList messages;
    void showApplicationError(const QString& message) override { messages.append(message); }
};
} // namespace

TEST(ErrorMessage, IsBuiltToTheCharacter) {
    // The message is the error text, CR LF, the location with the line number, two lone CRs, and
    // then a fixed request for a screenshot.
    const QString message = BuildErrorMessage(
        QStringLiteral("File not found"), Constants::location("Form1", "PushButton5_Click"), 100);
    EXPECT_EQ(message.toStdString(),
              "File not found\r\nin Kovrak11/7/2013.Form1.PushButton5_Click at line 100\r\r"
              "Please email screenshot of this message to support@vantorel.example");
}

TEST(GuardedHandler, ReportsTheFailingStepAndGoesOn) {
    RecordingReporter reporter;
    GuardedHandler handler(&reporter, Constants::location("Form1", "PushButton2_Click"));
    QStringList ran;
    // step runs its body. When the body throws a Failure, step reports its message with that
    // step's number and returns false; the steps after it still run.
    handler.step(100, [&] { ran << "100"; });
    EXPECT_FALSE(handler.step(102, [&] { throw Failure(QStringLiteral("Disk full")); }));
    handler.step(104, [&] { ran << "104"; });
    EXPECT_EQ(ran, (QStringList{"100", "104"}));
    ASSERT_EQ(reporter.messages.size(), 1);
    EXPECT_TRUE(reporter.messages[0].startsWith(
        QStringLiteral("Disk full\r\nin Kovrak11/7/2013.Form1.PushButton2_Click at line 102\r\r")));
}

TEST(GuardedHandler, FailureBeforeTheFirstStepReportsStepZero) {
    RecordingReporter reporter;
    GuardedHandler handler(&reporter, Constants::location("Form2", "PushButton6_Click"));
    handler.run([] { throw Failure(QStringLiteral("Bad file name")); });
    ASSERT_EQ(reporter.messages.size(), 1);
    EXPECT_TRUE(reporter.messages[0].contains(QStringLiteral("at line 0\r\r")));
}

TEST(GuardedHandler, SilentModeSkipsWithoutReporting) {
    // A null reporter makes the handler silent: a failure is only noted by failedLastStep, which
    // the next successful run clears.
    GuardedHandler silent(nullptr, QString());
    EXPECT_FALSE(silent.run([] { throw Failure(QStringLiteral("x")); }));
    EXPECT_TRUE(silent.failedLastStep());
    EXPECT_TRUE(silent.run([] {}));
    EXPECT_FALSE(silent.failedLastStep());
}

TEST(DisplayedLineBreaks, TurnCrLfAndLoneCrIntoLineFeeds) {
    const QString message = BuildErrorMessage(
        QStringLiteral("Path not found"), Constants::location("Form1", "PushButton3_Click"), 114);
    // CR LF and a lone CR each become one line feed, while an existing line feed stays, so
    // "a\n\rb" ends up with two feeds between a and b.
    EXPECT_EQ(WithDisplayedLineBreaks(message).toStdString(),
              "Path not found\nin Kovrak11/7/2013.Form1.PushButton3_Click at line 114\n\n"
              "Please email screenshot of this message to support@vantorel.example");
    EXPECT_EQ(WithDisplayedLineBreaks(QStringLiteral("a\n\rb")).toStdString(), "a\n\nb");
}
