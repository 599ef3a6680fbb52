// Preview files: written for this user only (0600 in a 0700 folder of the terminal's own) under a
// safe name with a UUID v4, opened with the default application, and gone with the folder; bytes
// that are not a PDF are neither written nor opened.
#include "app/core/printing/pdf_preview.h"
#include "shared/core/vn_error.h"
#include "support/file_mode.h"
#include "support/file_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// The high bytes on the second line are not valid UTF-8, so a detour through text would change
// them and fail the comparison in written().
const QByteArray kPdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n%%EOF\n");

} // namespace

// The tests call previewPdf() in a fresh temporary folder and compare what it returns or throws
// with the files on disk and the addresses m_opener recorded.
class TestPdfPreview : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test and each data row. The opener lives as long as the class, so its
        // record is emptied; emplace() deletes the former folder, and file counts start at zero.
        m_opener.opened.clear();
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    void written_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("order report")
            << QStringLiteral("pedido_123") << QStringLiteral("pedido_123");
        QTest::newRow("fiscal note") << QStringLiteral("nfce-77") << QStringLiteral("nfce-77");
        QTest::newRow("accents and spaces")
            << QStringLiteral("Conferência de mesa") << QStringLiteral("Conferência de mesa");
        // Two dots together give one underscore, as does each separator; the single dot in cron.d
        // stays.
        QTest::newRow("parent folders")
            << QStringLiteral("../../etc/cron.d/x") << QStringLiteral("____etc_cron.d_x");
        QTest::newRow("absolute path") << QStringLiteral("/tmp/x") << QStringLiteral("_tmp_x");
        QTest::newRow("windows path")
            << QStringLiteral("C:\\Windows\\..\\x") << QStringLiteral("C__Windows___x");
        QTest::newRow("dots only") << QStringLiteral("...") << QStringLiteral("_.");
        QTest::newRow("control characters")
            << QStringLiteral("a\nb\tc\x7f") << QStringLiteral("a_b_c_");
        // The file name then starts with the hyphen before the UUID, which the pattern in
        // written() allows.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("long") << QString(300, u'x') << QString(100, u'x');
    }

    void written()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(vn::safeFileNamePart(name), safe);

        const QString path = vn::previewPdf(name, kPdf, m_dir->path());
        const QFileInfo info(path);
        // A name that climbed out of the folder would change this directory.
        QCOMPARE(info.absoluteDir(), QDir(m_dir->path()));
        // Names may hold hyphens themselves: for nfce-77 the greedy group gives back characters
        // until exactly 36 remain before .pdf, so it still captures nfce-77.
        static const QRegularExpression named(QStringLiteral("^(.*)-([0-9a-f-]{36})\\.pdf$"));
        const auto match = named.match(info.fileName());
        QVERIFY2(match.hasMatch(), qPrintable(info.fileName()));
        QCOMPARE(match.captured(1), safe);
        const QUuid uuid(match.captured(2));
        QCOMPARE(uuid.version(), QUuid::Random);
        QCOMPARE(uuid.variant(), QUuid::DCE);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kPdf);
        QCOMPARE(m_opener.opened, QList<QUrl> { QUrl::fromLocalFile(path) });
        // No second file, such as a temporary one, is left behind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
    }

    // The same name and bytes twice must not overwrite a file that a viewer may still show.
    void everyPreviewIsANewFile()
    {
        const QString first = vn::previewPdf(QStringLiteral("pedido_1"), kPdf, m_dir->path());
        const QString second = vn::previewPdf(QStringLiteral("pedido_1"), kPdf, m_dir->path());
        QVERIFY(first != second);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
        QCOMPARE(m_opener.opened.size(), 2);
    }

    void notAPdf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html error page") << QByteArray("<html>500</html>");
        QTest::newRow("script") << QByteArray("#!/bin/sh\nrm -rf ~\n");
        // The marker must stand at the very first byte; one blank before it is enough to refuse.
        QTest::newRow("PDF marker later") << QByteArray(" %PDF-1.4");
    }

    void notAPdf()
    {
        QFETCH(QByteArray, bytes);
        // Refused bytes give an empty path and no exception, unlike a folder that cannot be used.
        QCOMPARE(vn::previewPdf(QStringLiteral("pedido_1"), bytes, m_dir->path()), QString());
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
        QVERIFY(m_opener.opened.isEmpty());
    }

    void unwritableFolder()
    {
        // A plain file where the folder should be fails for every user, whereas missing
        // permissions would not stop root.
        const QString taken = m_dir->filePath(QStringLiteral("arquivo"));
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY_THROWS_EXCEPTION(vn::Error, vn::previewPdf(QStringLiteral("x"), kPdf, taken));
        QVERIFY(m_opener.opened.isEmpty());
    }

    // Another user may read nothing of a preview: the folder is made 0700 (narrowed when it was
    // open to others), the file 0600; a link in the folder's place is refused, not followed.
    void previewsAreForTheUserOnly()
    {
        const QString folder = m_dir->filePath(QStringLiteral("previews"));
        const QString path = vn::previewPdf(QStringLiteral("pedido_1"), kPdf, folder);
        QCOMPARE(vn::test::permissionsOf(folder), QStringLiteral("700"));
        QCOMPARE(vn::test::permissionsOf(path), QStringLiteral("600"));

        // Opens the existing folder to everyone, so the next call has to narrow it again and not
        // just create it.
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
        const QString second = vn::previewPdf(QStringLiteral("pedido_2"), kPdf, folder);
        QCOMPARE(vn::test::permissionsOf(folder), QStringLiteral("700"));
        QCOMPARE(vn::test::permissionsOf(second), QStringLiteral("600"));

        const QString elsewhere = m_dir->filePath(QStringLiteral("outra"));
        QVERIFY(QDir().mkdir(elsewhere));
        const QString link = m_dir->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(elsewhere, link));
        QVERIFY_THROWS_EXCEPTION(vn::Error, vn::previewPdf(QStringLiteral("x"), kPdf, link));
        // Still empty, so nothing was written through the link before the refusal.
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    // The file is written for a viewer that does not come: the caller is told, the file stays.
    void noApplicationOpensIt()
    {
        m_opener.refuse();
        QString error;
        // Without an exception the text stays empty and the comparison below fails.
        try {
            vn::previewPdf(QStringLiteral("pedido_1"), kPdf, m_dir->path());
        } catch (const vn::Error &e) {
            error = e.text();
        }
        // Restored before the checks: a failing QCOMPARE leaves the function at once, and later
        // tests share this opener.
        m_opener.accept();
        QCOMPARE(error, vn::kNoPdfApplication);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
    }

    // The default folder is the terminal's own, not the shared temporary one, and it goes with
    // what it holds; a link in its place goes without what it points at.
    void defaultFolderIsPrivateAndRemoved()
    {
        const QString folder = m_dir->filePath(QStringLiteral("vn-previews"));
        // A setting that calls without a folder argument use; it outlives this test, so the end of
        // the test resets it.
        vn::setPreviewFolder(folder);
        const QString path = vn::previewPdf(QStringLiteral("pedido_9"), kPdf);
        QCOMPARE(QFileInfo(path).absoluteDir(), QDir(folder));
        QVERIFY(QFile::exists(path));
        vn::removePreviewFolder();
        QVERIFY(!QFileInfo::exists(folder));

        const QString kept = m_dir->filePath(QStringLiteral("guardado"));
        QVERIFY(QDir().mkdir(kept));
        QFile file(kept + QStringLiteral("/nota.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(kept, folder));
        vn::removePreviewFolder();
        // exists() would follow the link and report on its target, so the link itself is asked
        // for.
        QVERIFY(!QFileInfo(folder).isSymLink());
        QVERIFY(QFile::exists(kept + QStringLiteral("/nota.pdf")));
        vn::setPreviewFolder({});
        QVERIFY(vn::previewFolder() != QDir::tempPath());
    }

private:
    vn::test::FileOpener m_opener;
    // Optional so that init() can replace it; the last folder goes with the test object.
    std::optional<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestPdfPreview)
#include "tst_pdf_preview.moc"
