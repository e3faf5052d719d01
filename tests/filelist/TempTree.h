// A throw-away folder tree on disk for the folder walk tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

class TempTree {
public:
    /// Creates every path of relativePaths below the root: a path ending in "/" is a folder,
    /// any other path a small file (its folders are made as needed).
    explicit TempTree(const QStringList& relativePaths = {}) {
        for (const QString& relative : relativePaths) {
            add(relative);
        }
    }

    void add(const QString& relative) {
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir(m_root.path()).mkpath(relative);
            return;
        }
        QDir(m_root.path()).mkpath(QFileInfo(relative).path());
        QFile file(path(relative));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("x");
        }
    }

    [[nodiscard]] bool isValid() const { return m_root.isValid(); }
    /// The root with native separators and no trailing separator.
    [[nodiscard]] QString root() const { return QDir::toNativeSeparators(m_root.path()); }
    /// root joined with a relative path written with "/".
    [[nodiscard]] QString path(const QString& relative) const {
        return QDir::toNativeSeparators(m_root.path() + QLatin1Char('/') + relative);
    }

private:
    QTemporaryDir m_root;
};

// A tree with every case the walks must tell apart:
// root/
//   .hidden.pcx  A.PCX  a~b.pcx  b.pcx  ~scratch.pcx  notes.txt  noext
//   sub1/ y.Pcx   sub1/Deeper/ q.pcx
//   Sub2/ z.pcx   Sub2/Deep/ d.pcx
//   .secret/ s.pcx   .secret/inner/ t.pcx
inline const QStringList kTree = {
    QStringLiteral(".hidden.pcx"),
    QStringLiteral("A.PCX"),
    QStringLiteral("a~b.pcx"),
    QStringLiteral("b.pcx"),
    QStringLiteral("~scratch.pcx"),
    QStringLiteral("notes.txt"),
    QStringLiteral("noext"),
    QStringLiteral("sub1/y.Pcx"),
    QStringLiteral("sub1/Deeper/q.pcx"),
    QStringLiteral("Sub2/z.pcx"),
    QStringLiteral("Sub2/Deep/d.pcx"),
    QStringLiteral(".secret/s.pcx"),
    QStringLiteral(".secret/inner/t.pcx"),
};
