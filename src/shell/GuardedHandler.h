// Numbered steps of a user action: a failing step is reported (or passed over silently) and the
// action goes on with its next step.
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <utility>

/// A failure of an operation, carrying the operation's own description.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& description) : std::runtime_error(description.toStdString()) {}
};

/// Shows the "Application Error" box with a finished message.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void showApplicationError(const QString& message) = 0;
};

/// The message of the error box: the description, CR LF, the location text, "at line ", the
/// step, two CR and the request to e-mail a screenshot to the support address.
[[nodiscard]] QString BuildErrorMessage(const QString& description, const QString& location,
                                        int step);

class GuardedHandler {
public:
    /// reporter may be null: the silent mode, where failing steps are skipped without a word.
    GuardedHandler(ErrorReporter* reporter, QString location)
        : m_reporter(reporter), m_location(std::move(location)) {}

    /// Runs body as step `number`. Returns true when it completed, false when it failed (the
    /// failure has then been reported, and the caller goes on with its next step).
    template <class Body>
    bool step(int number, Body&& body) {
        m_step = number;
        return run(std::forward<Body>(body));
    }

    /// Runs body under the step number reached so far (0 before the first numbered step).
    template <class Body>
    bool run(Body&& body) {
        m_lastFailed = false;
        try {
            std::forward<Body>(body)();
            return true;
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        } catch (...) {
            fail(QStringLiteral("Unknown failure."));
        }
        return false;
    }

    [[nodiscard]] int currentStep() const { return m_step; }
    [[nodiscard]] bool failedLastStep() const { return m_lastFailed; }

private:
    void fail(const QString& description);

    ErrorReporter* m_reporter;
    QString m_location;
    int m_step = 0;
    bool m_lastFailed = false;
};
