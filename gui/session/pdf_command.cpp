// "Save as PDF...": the report of the session in progress.
#include <string>

#include "core/report/pdf_availability.h"
#include "core/report/pdf_writer.h"
#include "core/report/report.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"
#include "gui/app/qt_text.h"
#include "gui/session/file_output.h"

namespace orvel {
namespace {

const QString NOT_AVAILABLE_TEXT =
    "PDF reports need the PDF library libharu, which was not installed when this copy of "
    "ORVEL was built.\n\n"
    "Install the Debian package libhpdf-dev (for example with "
    "\"sudo apt install libhpdf-dev\"), then rebuild ORVEL.";

}  // namespace

void OrvelApp::save_as_pdf() {
#ifdef ORVEL_WITH_PDF
    const bool available = pdf_writer_available();
#else
    const bool available = false;  // this program was built without a PDF writer
#endif
    if (!available) {
        dialogs().error("PDF not available", NOT_AVAILABLE_TEXT);
        return;
    }
#ifdef ORVEL_WITH_PDF
    // Checked before the dialog opens, so that nobody picks a file for a report that is then not
    // written.
    if (!_dob_checked_before_writing()) return;
    const QString path =
        _choose_save_path({"Save ORVEL report as PDF",
                           proposed_file_name(var_last_name.get(), "ORVEL_report") + "_ORVEL",
                           "pdf",
                           {{"PDF files", "*.pdf"}, {"All files", "*.*"}}},
                          Replacing::report);
    if (path.isEmpty()) return;

    // The record is built from the answer arrays, so what the all-items page shows must reach them
    // before the scores are computed and the state is collected.
    if (mode == Layout::all) _copy_all_page_answers_to_arrays();
    // Must precede _collect_state, which copies the stored scores into the record.
    update_results();
    const SessionRecord record = _collect_state();
    const Report report = lay_out_report(record, current_questions);

    WriteResult written;
    try {
        // report_pdf builds all the bytes before write_atomically is entered; if it throws, a file
        // already at the path stays as it was. Both handlers turn the exception into a failed
        // result, so one dialog reports every kind of failure.
        written = write_atomically(path, report_pdf(report));
    } catch (const PdfError& error) {
        written = WriteResult::failure(error.what());
    } catch (const std::bad_alloc&) {
        written = WriteResult::failure("There is not enough memory to write the PDF.");
    }
    if (written.failed()) {
        dialogs().error("Error", "Could not save PDF:\n" + qtext(written.reason()));
        return;
    }
    // The current file and the unsaved-changes mark stay as they are: a report does not save the
    // session.
    dialogs().info("Saved", "PDF saved:\n" + path);
#endif
}

}  // namespace orvel
