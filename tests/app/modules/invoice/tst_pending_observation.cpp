// "Editar Observação" of a pending item, typed as an operator types it: Enter confirms, Shift+Enter
// breaks the line, a click beside the dialog keeps it and its text, and the look of the dialog.
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dialog_panel.h"
#include "app/modules/invoice/components/local_product_item_tile.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/widget_probe.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;

class TestPendingObservation : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::RootWindow> m_root;
    QPointer<LocalProductItemTile> m_tile;

    Navigator &navigator() const { return m_root->navigator(); }

    ConfirmationDialog *dialog() const
    {
        auto *shown = qobject_cast<ConfirmationDialog *>(test::topPanel(navigator()));
        return shown && shown->setup().title == u"Editar Observação"_s ? shown : nullptr;
    }

    // The tile of a pending item with `observation`, on a page, its dialog opened by a tap and the
    // editor holding the focus.
    QPlainTextEdit *openObservation(std::optional<QString> observation)
    {
        localProducts().clearProductList();
        localProducts().appendItem(PendingItem { Decimal::fromUnits(1),
            Produto { .id = 101,
                .descricao = u"SUCO DE LARANJA"_s,
                .valorVenda = Decimal::parse(u"9.5") },
            std::nullopt, std::move(observation) });
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        m_tile = new LocalProductItemTile(localProducts().productList().first(), 0, page);
        column->addWidget(m_tile);
        column->addStretch(1);
        navigator().openPage(page);
        if (!QTest::qWaitFor([this] { return m_tile->observationArea()->isVisible(); }))
            return nullptr;
        m_root->clickOn(m_tile->observationArea());
        if (!QTest::qWaitFor([this] { return dialog() != nullptr; }))
            return nullptr;
        auto *editor = dialog()->findChild<QPlainTextEdit *>();
        if (!editor || !QTest::qWaitFor([editor] { return editor->hasFocus(); }))
            return nullptr;
        return editor;
    }

    // Typed key by key into the widget that has the focus.
    static void type(const QString &text)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, text);
    }

private slots:
    void init() { m_root = std::make_unique<test::RootWindow>(true, QSize(1280, 800)); }

    void cleanup()
    {
        m_root.reset();
        localProducts().clearProductList();
        test::useTheme(appLightTheme());
    }

    // Enter confirms what was typed, Shift+Enter breaks the line first.
    void enterConfirms()
    {
        QPlainTextEdit *editor = openObservation(u"sem gelo"_s);
        QVERIFY(editor);
        editor->moveCursor(QTextCursor::End);
        m_root->pressKey(Qt::Key_Return, Qt::ShiftModifier);
        type(u"com canudo"_s);
        QCOMPARE(editor->toPlainText(), u"sem gelo\ncom canudo"_s);
        QVERIFY(dialog());
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(!dialog());
        QCOMPARE(localProducts().productList().first().observation,
            std::optional<QString>(u"sem gelo\ncom canudo"_s));
    }

    // A click beside the dialog, on its barrier or on its title, leaves the dialog open with what
    // was typed, and the keys still go into the field; Escape then leaves it unchanged.
    void clickBesideKeepsTheText()
    {
        QPlainTextEdit *editor = openObservation(std::nullopt);
        QVERIFY(editor);
        type(u"bem"_s);
        m_root->clickAt(QPoint(5, 5)); // the barrier
        QTest::qWait(50); // time itself: the dialog stays
        QVERIFY(dialog());
        m_root->clickOn(dialog()->titleRow());
        QTest::qWait(50); // time itself: the dialog stays
        QVERIFY(dialog());
        QVERIFY(editor->hasFocus());
        type(u" passado"_s);
        QCOMPARE(editor->toPlainText(), u"bem passado"_s);
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!dialog());
        QCOMPARE(localProducts().productList().first().observation, std::nullopt);
    }

    // The title and the close icon share one line, and the text is centred in the field.
    void look_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void look()
    {
        QFETCH(bool, dark);
        test::useTheme(dark ? appDarkTheme() : appLightTheme());
        QPlainTextEdit *editor = openObservation(u"ab"_s);
        QVERIFY(editor);
        ConfirmationDialog *shown = dialog();
        const QRect close = shown->closeButton()->geometry();
        auto *title = shown->titleRow()->findChild<AppTextAtom *>();
        QVERIFY(title);
        QVERIFY(qAbs(close.center().y() - title->geometry().center().y()) <= 2);
        editor->moveCursor(QTextCursor::End);
        const int end = editor->cursorRect().center().x();
        QVERIFY2(
            qAbs(end - editor->viewport()->width() / 2) < 30, qPrintable(QString::number(end)));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!dialog());
    }
};

QTEST_MAIN(TestPendingObservation)
#include "tst_pending_observation.moc"
