#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace vn {

class AppElevatedButtonAtom;
class AppImageRenderAtom;
class AppKeyboard;
class AppTextAtom;
class AppTextfieldAtom;
class CompanySelect;
class LoginController;
class Tappable;

// The login page: the picture with the company panel on the left; on the right the logo, the
// welcome texts, the identification field (echoed as a password field), the error line, the
// numeric keypad and "Entrar". A click anywhere on the page gives the field the focus. Five taps
// on the logo ask for the supervisor password and, when it matches the installation setting,
// open the first-start page.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    // Starts what the page asks for as it opens (the previous session's end, then the companies)
    // before the page exists: the next page built takes the answer, or waits for it.
    static void prefetch();

    LoginController *loginController() const { return m_controller; }
    AppTextfieldAtom *identificationField() const { return m_field; }
    AppKeyboard *keypad() const { return m_keypad; }
    AppElevatedButtonAtom *enterButton() const { return m_enter; }
    Tappable *logo() const { return m_logo; }
    CompanySelect *companySelect() const { return m_companies; }
    AppImageRenderAtom *picture() const { return m_picture; }
    QString errorText() const;
    int logoTaps() const { return m_logoTaps; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onLogoTap();
    QCoro::Task<void> askSupervisorPassword();
    void login();
    void layoutHalves();
    // With the frames log on: one line on the first frame drawn at screen size with the picture
    // and the companies.
    void logFirstWholeFrame();

    LoginController *m_controller;
    AppImageRenderAtom *m_picture;
    CompanySelect *m_companies;
    QWidget *m_form;
    Tappable *m_logo;
    AppTextfieldAtom *m_field;
    AppTextAtom *m_error;
    AppKeyboard *m_keypad;
    AppElevatedButtonAtom *m_enter;
    int m_logoTaps = 0;
    bool m_asking = false;
};

} // namespace vn
