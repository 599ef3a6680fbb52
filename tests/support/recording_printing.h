#pragma once

#include "app/core/printing/printing_facility.h"

#include <QList>

#include <memory>

namespace vn::test {

// A printing facility that prints nothing and remembers what it was asked to do.
class RecordingPrinting : public PrintingFacility
{
public:
    struct Job
    {
        QString printer;
        QByteArray pdf;
        qsizetype size = 0;
    };

    QStringList installed; // what printers() answers
    QStringList refusing; // printers whose jobs fail
    bool dialogPrints = true; // how the print dialog closes
    // False: a job keeps its printer and size, not its document (a long day prints hundreds).
    bool keepDocuments = true;

    QList<Job> jobs; // direct prints, in order
    QList<QByteArray> dialogs; // documents the print dialog was opened with

    QStringList printers() override { return installed; }
    QCoro::Task<void> printPdf(QString printer, QByteArray pdf) override;
    QCoro::Task<bool> printWithDialog(QByteArray pdf) override;
};

// Registers a new recording facility as the one printingFacility() gives, until the scope ends.
class RecordingPrintingScope
{
public:
    RecordingPrintingScope();
    ~RecordingPrintingScope();
    RecordingPrinting &operator*() const { return *m_printing; }
    RecordingPrinting *operator->() const { return m_printing.get(); }

private:
    std::shared_ptr<RecordingPrinting> m_printing;
};

} // namespace vn::test
