#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vn {

class AppElevatedButtonAtom;
class AppTextAtom;
class AppTextfieldAtom;
class TextEditingController;

// A labelled check box on a row; a tap anywhere on the row (or Enter while it has the focus)
// toggles it. The owner sets the new state.
class CheckRow : public vn::Tappable
{
    Q_OBJECT
public:
    CheckRow(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    QString label() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppTextAtom *m_label;
    bool m_checked = false;
};

// A text field with the line its validation writes under it.
class ValidatedField : public QWidget
{
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    ValidatedField(const QString &label, TextEditingController *controller, Validator validator,
        QWidget *parent = nullptr);

    AppTextfieldAtom *field() const { return m_field; }
    // Runs the validator and shows its text; true when the text is accepted.
    bool validate();
    // The refusal shown now, empty when none.
    QString errorText() const;

private:
    Validator m_validator;
    AppTextfieldAtom *m_field;
    AppTextAtom *m_error;
};

// The first-start server form: the server's host, the database (account) name, the optional port
// and secure connection, and where product images are found. "Confirmar" tests the connection with
// the supervisor account and, when it succeeds, stores the server and leads to the login page.
class ConfigurationDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigurationDialog(QWidget *parent = nullptr);
    ~ConfigurationDialog() override;

    // Fills the fields from the stored server address, image location and database name.
    QCoro::Task<void> _onLoadKeys();
    // Validates, stores what the test needs, rebuilds the server access and tests the connection.
    QCoro::Task<void> _onConfirm();

    ValidatedField *hostField() const { return m_hostField; }
    ValidatedField *databaseField() const { return m_databaseField; }
    ValidatedField *portField() const { return m_portField; }
    ValidatedField *imageField() const { return m_imageField; }
    CheckRow *advancedRow() const { return m_advancedRow; }
    CheckRow *httpsRow() const { return m_httpsRow; }
    AppElevatedButtonAtom *confirmButton() const { return m_confirm; }
    bool isAdvanced() const { return m_advanced; }
    bool isHttps() const { return m_https; }
    bool hasError() const { return m_error; }

    // The image location as stored for a typed one: a local path (two backslashes, or an upper-case
    // drive letter with a colon and a slash or backslash) and an address are kept, anything else
    // not empty gets the server's scheme before it.
    static QString completeImageRoute(const QString &typed, const QString &scheme);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<bool> _testConnectionDialog();
    void redraw();

    TextEditingController *m_host;
    TextEditingController *m_image;
    TextEditingController *m_port;
    TextEditingController *m_database;
    bool m_https = false;
    bool m_advanced = false;
    bool m_error = false;
    bool m_loaded = false;
    bool m_confirming = false;

    ValidatedField *m_hostField;
    ValidatedField *m_databaseField;
    ValidatedField *m_portField;
    ValidatedField *m_imageField;
    CheckRow *m_advancedRow;
    CheckRow *m_httpsRow;
    AppTextAtom *m_errorLine;
    AppElevatedButtonAtom *m_confirm;
};

} // namespace vn
