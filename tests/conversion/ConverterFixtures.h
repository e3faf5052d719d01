// Stand-in converters for run tests, and access to the real converter, the corpus and a reference
// PCX decoder for end-to-end tests.
#pragma once

#include <QByteArray>
#include <QString>

namespace ConverterFixtures {

/// Writes an executable shell script named like the converter into appFolder. The body sees the
/// converter's arguments: $2 the colour count, $6 the output path, $7 the source path.
void installScriptedConverter(const QString& appFolder, const QByteArray& body);

/// Writes a file with the given bytes, creating its folder; returns its path.
QString writeFile(const QString& path, const QByteArray& bytes);
[[nodiscard]] QByteArray readFile(const QString& path);

/// Why the end-to-end tests cannot run here, or "" when they can: the real converter (from
/// VANTOREL_APP_DIR), the corpus (VANTOREL_CORPUS_DIR) and the reference decoder must be present
/// and the converter must reduce a corpus file. Under CI=true the tests must fail instead of
/// skipping.
[[nodiscard]] QString endToEndUnavailable();
[[nodiscard]] bool inCi();
[[nodiscard]] QString realConverterFolder();
/// A file of the corpus, by its path inside the corpus folder.
[[nodiscard]] QString corpusFile(const QString& relativePath);

/// The number of distinct colours of a PCX file as the reference decoder reads it; -1 when it
/// does not decode.
[[nodiscard]] int pcxColourCount(const QString& path);

} // namespace ConverterFixtures

/// Skips the calling QtTest function when the end-to-end set-up is missing, or fails it under CI.
#define REQUIRE_END_TO_END()                                                                       \
    do {                                                                                           \
        const QString unavailable = ConverterFixtures::endToEndUnavailable();                      \
        if (!unavailable.isEmpty()) {                                                              \
            if (ConverterFixtures::inCi()) {                                                       \
                QFAIL(qPrintable(unavailable));                                                    \
            }                                                                                      \
            QSKIP(qPrintable(unavailable));                                                        \
        }                                                                                          \
    } while (false)
