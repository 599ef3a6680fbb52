#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace vn {

// What a snackbar tells; its colour carries the meaning and fills the card.
enum class SnackbarKind {
    Failure, // #C72C41: errors and missing input
    Warning, // #FCA652: an operation blocked or cancelled, a printing notice
    Success, // #2D6A4F: a completed operation
    Help, // #3282B8: informative notices
};

QColor snackbarColor(SnackbarKind kind);

// The kind's icon, white, in a box of `side` pixels: a cross, an exclamation mark, a tick or a
// question mark in a circle.
void paintSnackbarIcon(QPainter &painter, const QRectF &box, SnackbarKind kind);

// The card of a default snackbar: the kind's colour with its icon, the title and the message. The
// card's outer margins are the view insets it is given. A tap anywhere on it clears every snackbar
// of the root host.
class SnackbarCard : public QWidget
{
    Q_OBJECT
public:
    SnackbarCard(SnackbarKind kind, const QString &title, const QString &message,
        QMargins insets = {}, QWidget *parent = nullptr);

    SnackbarKind kind() const { return m_kind; }
    QString title() const;
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect cardRect() const;

    SnackbarKind m_kind;
    QLabel *m_title;
    QLabel *m_message;
};

// A plain snackbar: one line of white text on dark grey. A tap clears the root host as well.
class PlainSnackbar : public QWidget
{
    Q_OBJECT
public:
    explicit PlainSnackbar(const QString &text, QWidget *parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_text;
};

} // namespace vn
