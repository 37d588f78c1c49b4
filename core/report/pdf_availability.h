// Whether a PDF writer is available. It is settled once, before the application
// object is built, and does not change while the program runs.
#pragma once

namespace orvel {

// Settles availability from what this program was built with; later calls keep
// the first answer.
void settle_pdf_availability();

bool pdf_writer_available();

// Lets a test run the program as if it had been built without a PDF writer.
void set_pdf_available_for_tests(bool available);

}  // namespace orvel
