// The comparison window: a source and its reduced copy side by side, or in one pane that shows
// the source while Space or a mouse button is held; zoom and scroll in step; the facts under each
// picture and the run's totals at the foot. Both files are decoded off the user-interface thread
// with the converter's own decoder.
#pragma once

#include "compare/CompareTexts.h"
#include "compare/PictureDecoder.h"

#include <QImage>
#include <QString>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <memory>

class PicturePane;
class QLabel;
class QPushButton;
class QToolButton;
class Settings;

/// One row of the results, as the comparison window needs it.
struct CompareRequest {
    QString sourcePath;
    QString copyPath;
    /// False when the row reads "Fail to reduce": only the source is shown, with the reason.
    bool reduced = true;
    QString failureReason;
    QString runTotals;
};

class CompareWindow : public QWidget {
    Q_OBJECT

public:
    enum class View { SideBySide, Flip };

    /// parent is the results window: hiding it (going back, closing it) closes this window.
    CompareWindow(Settings& settings, QWidget* parent);
    ~CompareWindow() override;

    /// Shows the row's two files, starting their decoding, and brings the window to the front.
    void compare(const CompareRequest& request);
    [[nodiscard]] const CompareRequest& request() const { return m_request; }

    [[nodiscard]] View view() const { return m_view; }
    void setView(View view);
    /// Holding shows the source in the one-pane view.
    void setHolding(bool holding);

    void zoomToFit();
    void zoomTo(double zoom, QPointF anchor = QPointF(-1, -1));
    [[nodiscard]] bool isFitting() const { return m_fitting; }
    void zoomInOut(int steps, QPointF anchor = QPointF(-1, -1));

    /// True until both files of the current request have been decoded or refused.
    [[nodiscard]] bool isDecoding() const { return m_pending > 0; }

    // Controls, for the keyboard, screen readers and tests.
    PicturePane* sourcePane = nullptr;
    PicturePane* copyPane = nullptr;
    QLabel* sourceCaption = nullptr;
    QLabel* copyCaption = nullptr;
    QLabel* sourceFacts = nullptr;
    QLabel* copyFacts = nullptr;
    QLabel* totals = nullptr;
    QLabel* zoomText = nullptr;
    QToolButton* sideBySideButton = nullptr;
    QToolButton* flipButton = nullptr;
    QToolButton* fitButton = nullptr;
    QToolButton* actualSizeButton = nullptr;
    QToolButton* zoomOutButton = nullptr;
    QToolButton* zoomInButton = nullptr;
    QPushButton* backButton = nullptr;

signals:
    /// Both files are decoded (or refused) and every shown pane has painted its picture.
    void picturesShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Side {
        QString path;
        Compare::PictureFacts facts;
        QImage image;
        QString message;
    };

    void buildControls();
    void restoreSettings();
    void decode(Side& side, Compare::Counting counting);
    void decoded(Side& side, Compare::DecodedPicture picture);
    /// Puts what each pane should show, the captions, the facts and the accessible texts in place.
    void refresh();
    void showSide(PicturePane& pane, const Side& side);
    void updateZoomText();
    void checkShown();
    [[nodiscard]] QSize pictureSize() const;

    Settings& m_settings;
    QWidget* m_sourceColumn = nullptr;
    QWidget* m_copyColumn = nullptr;
    CompareRequest m_request;
    Side m_source;
    Side m_copy;
    View m_view = View::SideBySide;
    bool m_holding = false;
    bool m_fitting = true;
    double m_zoom = 1.0;
    int m_pending = 0;
    bool m_announced = false;
    // Raised by every request; a decode that finds it moved on stops between parts of its file
    // and gives its memory back, and a result that arrives for an older request is dropped.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    // The decodes of this window, two at a time: those of a new request start once the older
    // ones have stopped, so two large pictures are never decoded at once for nothing. Declared
    // last, so it waits for them before anything they might touch goes.
    QThreadPool m_decoders;
};
