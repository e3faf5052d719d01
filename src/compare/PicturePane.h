// One picture at a zoom, scrolled, with crisp pixels when enlarged; or a message in its place
// ("Decoding…", or why the picture cannot be shown). Only the visible part is ever painted, so
// the cost of a paint does not grow with the picture.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QString>

class PicturePane : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PicturePane(QWidget* parent = nullptr);

    /// Shows image at the current zoom; the scroll position stays where it is.
    void showPicture(const QImage& image);
    void showMessage(const QString& text);
    [[nodiscard]] const QImage& picture() const { return m_picture; }
    [[nodiscard]] const QString& message() const { return m_message; }
    /// True once the picture now shown has been painted.
    [[nodiscard]] bool hasPaintedPicture() const { return m_paintedPicture; }

    [[nodiscard]] double zoom() const { return m_zoom; }
    /// Changes the zoom so that the picture pixel under anchor (a viewport point) stays there;
    /// without an anchor the viewport's centre stays.
    void setZoom(double zoom, QPointF anchor = QPointF(-1, -1));
    /// The picture's pixel at a viewport point (outside the picture as well).
    [[nodiscard]] QPointF pictureAt(QPointF viewportPoint) const;

signals:
    /// Ctrl with the wheel: steps up (positive) or down around the pointer.
    void zoomStepsRequested(int steps, QPointF anchor);
    /// A mouse button went down (true) or up (false) over the picture.
    void held(bool down);
    void viewportResized();
    /// A paint that drew picture pixels.
    void picturePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateScrollBars();
    /// Where the picture's top-left corner lies in the viewport.
    [[nodiscard]] QPointF origin() const;
    [[nodiscard]] QSizeF scaledSize() const;

    QImage m_picture;
    QString m_message;
    double m_zoom = 1.0;
    bool m_paintedPicture = false;
    int m_wheelRest = 0; // wheel delta below one notch, from touchpads
};
