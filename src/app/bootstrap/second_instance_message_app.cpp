/*
 * Builds a message window from a painted icon, two labels and a button, and turns both the button
 * and the window's close request into one accepted signal. The page never hides, deletes or ends
 * anything itself: whoever connects to that signal decides what follows. The derived page supplies
 * fixed texts without a detail and answers the signal by leaving the event loop with code 0.
 * Labels and button take their colours when the page is constructed, the icon at each paint.
 */
#include "app/bootstrap/second_instance_message_app.h"

#include "app_design_system/tokens/app_theme.h"
#include <QCloseEvent>

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

// A filled orange disc with the letter "i" cut out in the page colour.
class InformationIcon : public QWidget
{
public:
    explicit InformationIcon(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().colors.warning);
        p.drawEllipse(disc);
        // The icon is laid out on a grid of 12 units across the disc. The fixed 72 pixels less 2
        // on each side give a disc of 68, so a unit is about 5.67 pixels.
        const qreal unit = disc.width() / 12.0;
        const qreal cx = disc.center().x();
        p.setBrush(currentTheme().colors.noticePage);
        // The dot reaches from 2.5 to 4.3 units below the disc's top and the stem from 5.0 to 9.6,
        // which leaves 0.7 units between them.
        p.drawEllipse(QPointF(cx, disc.top() + 3.4 * unit), 0.9 * unit, 0.9 * unit);
        p.drawRoundedRect(QRectF(cx - 0.8 * unit, disc.top() + 5.0 * unit, 1.6 * unit, 4.6 * unit),
            0.4 * unit, 0.4 * unit);
    }
};

} // namespace

StartupMessagePage::StartupMessagePage(
    const QString &message, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startupMessagePage"));
    setWindowTitle(QStringLiteral("Vatro Nesto"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, currentTheme().colors.noticePage);
    setPalette(page);

    auto *icon = new InformationIcon(this);

    m_message = new QLabel(message, this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QPalette text = m_message->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    m_message->setPalette(text);
    QFont font = m_message->font();
    font.setPixelSize(18);
    m_message->setFont(font);

    m_detail = new QLabel(detail, this);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette grey = m_detail->palette();
    grey.setColor(QPalette::WindowText, currentTheme().colors.noticeDetail);
    m_detail->setPalette(grey);
    QFont small = m_detail->font();
    small.setPixelSize(14);
    m_detail->setFont(small);
    // A hidden label takes no room in the layout, so without a detail the button moves up under
    // the message.
    m_detail->setVisible(!detail.isEmpty());

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setMinimumSize(120, 40);
    m_ok->setCursor(Qt::PointingHandCursor);
    const ThemeColors &colors = currentTheme().colors;
    m_ok->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                       " border-radius: 4px; padding: 8px 24px; }"
                       "QPushButton:pressed { background-color: %3; }")
            .arg(colors.noticeButton.name(), colors.noticeButtonText.name(),
                colors.noticeButtonPressed.name()));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &StartupMessagePage::accepted);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(24);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_message);
    layout->addWidget(m_detail);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    layout->addStretch();
    resize(detail.isEmpty() ? QSize(560, 360) : QSize(720, 440));
}

void StartupMessagePage::showMessage()
{
    // A copy of the label's text: the replace() below turns its line breaks into " | " to keep the
    // log entry on one line, and the label itself stays as it is.
    QString said = m_message->text();
    if (!m_detail->text().isEmpty())
        said += u'\n' + m_detail->text();
    qDebug().noquote() << QStringLiteral("[StartupMessage]>> ")
            + said.replace(u'\n', QStringLiteral(" | "));
    show();
    // Outside a QDialog, Enter presses the button only while it has the focus.
    m_ok->setFocus();
    // Queued for the next turn of the event loop, so the caller can still connect to accepted
    // after this returns. With m_ok as the context, the click is dropped if the page is deleted
    // first.
    if (qEnvironmentVariableIsSet("VN_TEST_MESSAGE_OK"))
        QTimer::singleShot(0, m_ok, &QPushButton::click);
}

void StartupMessagePage::closeEvent(QCloseEvent *event)
{
    // Closing the window answers as "OK" does; the owner decides what goes.
    event->ignore();
    // The ignored event leaves the page on screen until its owner acts, so accepted can be emitted
    // more than once.
    emit accepted();
}

SecondInstanceMessageApp::SecondInstanceMessageApp(QWidget *parent)
    : StartupMessagePage(QStringLiteral("O Vatro Nesto já está em execução.\n"
                                        "Feche a outra janela para continuar."),
        {}, parent)
{
    setObjectName(QStringLiteral("secondInstancePage"));
    // exit() only makes exec() return; the page itself is deleted afterwards, by runTerminal().
    connect(this, &StartupMessagePage::accepted, this, [] { QCoreApplication::exit(0); });
}

} // namespace vn
