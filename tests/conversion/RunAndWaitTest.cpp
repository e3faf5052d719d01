// Starting a command line and waiting for it while events go on.
#include "ConverterFixtures.h"
#include "conversion/Shell32.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

// Tests of Shell32::RunAndWait: the negative codes for command lines that cannot start, the exit
// code of a program that ran, events handled during the wait, stopping at a time-out, and how a
// quoted command line is split into arguments.
class RunAndWaitTest : public QObject {
    Q_OBJECT

private:
    // Holds every scripted program these tests make; each test uses its own subfolder of it.
    QTemporaryDir m_dir;

    // Installs a scripted converter in a subfolder called name and returns the path of its
    // nconvert program. The folder may contain blanks ("with blanks"), so callers put the path in
    // double quotes before running it.
    QString script(const QString& name, const QByteArray& body) {
        const QString folder = m_dir.filePath(name);
        ConverterFixtures::installScriptedConverter(folder, body);
        return folder + QStringLiteral("/nconvert");
    }

private slots:
    void aProgramThatCannotStartGivesANegativeResultAtOnce_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("expected");
        // A start failure comes back as kStartFailureBase plus an error number. A bare name
        // missing from the search path and an empty command line both expect the same code as each
        // other.
        QTest::newRow("missing program")
            << QStringLiteral("\"%1/none/nconvert\" -colors 8").arg(m_dir.path())
            << Shell32::kStartFailureBase + Shell32::kFileNotFound;
        QTest::newRow("missing program on the search path")
            << QStringLiteral("vantorel-no-such-program") << Shell32::kStartFailureBase + 53;
        QTest::newRow("empty command line") << QString() << Shell32::kStartFailureBase + 53;
        QTest::newRow("a folder") << QStringLiteral("\"%1\"").arg(m_dir.path())
                                  << Shell32::kStartFailureBase + Shell32::kPermissionDenied;
    }
    void aProgramThatCannotStartGivesANegativeResultAtOnce() {
        QFETCH(QString, commandLine);
        QFETCH(int, expected);
        QCOMPARE(Shell32::RunAndWait(commandLine, 0), expected);
        // Start failures must be negative, so they can never be mistaken for a real exit code.
        QVERIFY(expected < 0);
    }

    void theExitCodeComesBackAfterAtLeastOnePass_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        QTest::newRow("ends at once") << QByteArray("exit 0") << 0;
        QTest::newRow("non-zero") << QByteArray("exit 3") << 3;
        QTest::newRow("after a while") << QByteArray("sleep 0.3; exit 7") << 7;
        // The platform's still-running code; where statuses are eight bits it arrives as 3. What
        // matters is that the wait ends.
#ifdef Q_OS_WIN
        QTest::newRow("259") << QByteArray("exit 259") << 259;
#else
        // Where statuses are eight bits, 259 & 0xff is 3.
        QTest::newRow("259") << QByteArray("exit 259") << (259 & 0xff);
#endif
    }
    void theExitCodeComesBackAfterAtLeastOnePass() {
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        const QString program = script(QString::fromLatin1(QTest::currentDataTag()), body);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Shell32::RunAndWait(QLatin1Char('"') + program + QLatin1Char('"'), 0), expected);
        // The bound holds even for "ends at once", so RunAndWait must spend at least 100 ms before
        // it returns any exit code.
        QVERIFY(timer.elapsed() >= 100);
    }

    void eventsAreProcessedWhileWaiting() {
        const QString program = script(QStringLiteral("slow"), "sleep 0.6");
        int ticks = 0;
        QTimer ticker;
        // At 10 ms a tick, a 0.6 s wait would give dozens of ticks if events keep running. Two or
        // more ticks show the wait does not block the event loop.
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);
        // Called with the command line alone, so the other parameters take their defaults.
        QCOMPARE(Shell32::RunAndWait(QLatin1Char('"') + program + QLatin1Char('"')), 0);
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
    }

    void aProcessThatOutlivesTheTimeOutIsStopped() {
        // exec swaps the shell for sleep itself, so stopping the started process stops the sleep
        // too, not just its parent shell.
        const QString program = script(QStringLiteral("endless"), "exec sleep 60");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Shell32::RunAndWait(QLatin1Char('"') + program + QLatin1Char('"'), 0, 300ms),
                 Shell32::kTimedOut);
        // Far below the script's 60 s sleep: the process was stopped at the 300 ms time-out, not
        // waited for.
        QVERIFY(timer.elapsed() < 30000);
        QVERIFY(Shell32::kTimedOut < 0);
    }

    void argumentsArriveAsBuilt() {
        const QString log = m_dir.filePath(QStringLiteral("arguments.log"));
        const QString program =
            script(QStringLiteral("with blanks"), "printf '%s\\n' \"$@\" > '" + log.toUtf8() + "'");
        // The single argument the program must receive, with its quotes and blanks kept.
        const QString quotedSource = QStringLiteral("/p/say \"cheese\" now.pcx");
        // Inside the quoted argument, each literal quote is written as three quotes. RunAndWait
        // must hand over "-o" and the path as two separate arguments, and undo that tripling.
        const QString line = QLatin1Char('"') + program + QStringLiteral("\" -o \"") +
                             QStringLiteral("/p/say \"\"\"cheese\"\"\" now.pcx") + QLatin1Char('"');
        QCOMPARE(Shell32::RunAndWait(line, 0), 0);
        QCOMPARE(QString::fromUtf8(ConverterFixtures::readFile(log)),
                 QStringLiteral("-o\n") + quotedSource + QLatin1Char('\n'));
    }
};

QTEST_GUILESS_MAIN(RunAndWaitTest)
#include "RunAndWaitTest.moc"
