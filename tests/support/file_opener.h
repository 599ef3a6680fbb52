#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace vn::test {

// Takes the place of the system's default application for files while it lives: every file that
// QDesktopServices::openUrl is asked to open is only remembered.
class FileOpener : public QObject
{
    Q_OBJECT
public:
    FileOpener();
    ~FileOpener() override;

    QList<QUrl> opened;

    // From now on no application takes a file: QDesktopServices::openUrl fails (Qt's warning that
    // the handler has no such method is expected and ignored). accept() undoes it.
    void refuse();
    void accept();

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace vn::test
