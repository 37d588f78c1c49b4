/*
 * Builds two JSON bundles of FHIR resources by appending to a string: one for a session, one for
 * the questionnaires and code systems that the session's bundle points to. Nested writers open
 * their bracket when constructed and close it when destroyed, so C++ scopes decide the shape of
 * the output. For a session, the scores and ids are worked out first, then the patient, the
 * response and the score observations are written, tied together by those ids. Both bundles take
 * their link ids, codes and item texts from the same helpers and constants, which keeps them in
 * step.
 */
#include "cli/fhir.h"

#include <openssl/evp.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cli/columns.h"
#include "cli/name_uuid.h"
#include "cli/row.h"
#include "core/questionnaire/choices.h"
#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"
#include "core/questionnaire/score_value.h"
#include "core/questionnaire/scoring.h"
#include "core/results/results_text.h"
#include "core/text/utf8.h"

namespace orvel::cli {
namespace {

constexpr std::string_view UCUM = "http://unitsofmeasure.org";
constexpr std::string_view OBSERVATION_CATEGORY =
    "http://terminology.hl7.org/CodeSystem/observation-category";

// The two columns of answers, as groups of the Questionnaire.
struct AnswerColumn {
    // Also the prefix of the link ids of the column's items, and what add_answer_group compares to
    // choose the prepared texts, so it must differ between the two columns.
    std::string_view link_id;
    std::string_view text;
};
constexpr AnswerColumn UNAIDED_COLUMN{"unaided", "Unaided"};
constexpr AnswerColumn AIDED_COLUMN{"aided", "Aided"};

// The codes of ORVEL's score code system.
struct ScoreCode {
    std::string_view code;
    std::string_view display;
};
// The code is also part of the role from which the observation's id is made, so changing it
// changes that id as well.
constexpr ScoreCode UNAIDED_SCORE{"unaided", "ORVEL unaided global score"};
constexpr ScoreCode AIDED_SCORE{"aided", "ORVEL aided global score"};
constexpr ScoreCode BENEFIT_SCORE{"benefit", "ORVEL global benefit (unaided minus aided)"};
constexpr ScoreCode BETTER_THAN{"better-than",
                                "Share of successful hearing-aid users the score is better than"};

// A JSON text of an already clean string: only the quote and the backslash need
// escapes, since fhir_text leaves no control character.
void add_string(std::string& out, std::string_view clean) {
    out += '"';
    for (const char c : clean) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// Writes one JSON object, its members separated by commas.
class Object {
public:
    explicit Object(std::string& out) : out_(out) { out_ += '{'; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // The brace is written when the scope ends. A nested writer must therefore be destroyed before
    // its parent writes another member, or the brackets close in the wrong place.
    ~Object() { out_ += '}'; }

    // A member whose value follows in `out`.
    std::string& member(std::string_view name) {
        // The comma goes in front of a member, so none is left after the last one. The caller must
        // append exactly one JSON value before the next call.
        if (!first_) out_ += ',';
        first_ = false;
        add_string(out_, name);
        out_ += ':';
        return out_;
    }
    // A string member of our own (a code, a URL): written as it is.
    void code(std::string_view name, std::string_view value) { add_string(member(name), value); }
    // A text from the session file: cleaned, and left out when nothing remains.
    void text(std::string_view name, std::string_view value) {
        // Cleaned before member() is called, because a name once written to the string cannot be
        // taken back when the value turns out to be empty.
        const std::string clean = fhir_text(value);
        if (!clean.empty()) add_string(member(name), clean);
    }
    // The value is written without quotes or checks, so it must already be the text of a JSON
    // number.
    void number(std::string_view name, std::string_view value) { member(name) += value; }

private:
    std::string& out_;
    bool first_ = true;
};

// Writes a JSON array, an element at a time.
class Array {
public:
    explicit Array(std::string& out) : out_(out) { out_ += '['; }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { out_ += ']'; }
    // Writes the comma where one is due and expects exactly one element to follow. Calling it and
    // writing nothing would leave a stray comma.
    std::string& next() {
        if (!first_) out_ += ',';
        first_ = false;
        return out_;
    }

private:
    std::string& out_;
    bool first_ = true;
};

void add_coding(std::string& out, std::string_view system, std::string_view code,
                std::string_view display) {
    Object coding(out);
    coding.code("system", system);
    coding.code("code", code);
    coding.code("display", display);
}

void add_codeable_concept(std::string& out, std::string_view system, std::string_view code,
                          std::string_view display) {
    Object concept_object(out);
    // Declared after the object, so it is destroyed first: the "]" comes before the "}".
    Array codings(concept_object.member("coding"));
    add_coding(codings.next(), system, code, display);
}

void add_reference(std::string& out, std::string_view uuid) {
    Object reference(out);
    // The text must equal the fullUrl of the entry meant, prefix included, since that is how a
    // reference is resolved inside a bundle.
    reference.code("reference", std::string("urn:uuid:") + std::string(uuid));
}

void add_percent(std::string& out, std::string_view value) {
    Object quantity(out);
    quantity.number("value", value);
    // The unit is the text shown to people; system and code below state the same unit for
    // programs.
    quantity.code("unit", "%");
    quantity.code("system", UCUM);
    quantity.code("code", "%");
}

void add_answer_option(std::string& out, int position) {
    // The position indexes both arrays unchecked, so it must lie between 0 and ANSWER_STEPS - 1.
    Object option(out);
    add_coding(option.member("valueCoding"), answer_system(), LETTERS[position],
               OPTION_TEXTS_PAGED[position]);
}

// "unaided-a07": the column and the item's Form A number.
std::string item_link_id(const AnswerColumn& column, int form_a_number) {
    return std::string(column.link_id) + "-" + item_identity(form_a_number);
}

std::string hex_sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Fetched once and kept until the process ends, which spares a lookup for each file. A failed
    // fetch is kept too: the null stays, and each later call throws.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (sha256 == nullptr ||
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, sha256, nullptr) != 1) {
        throw std::runtime_error("the file's digest could not be computed");
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0x3A becomes "3a". The 32 bytes of a SHA-256 digest give 64
        // characters.
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 0xF];
    }
    return text;
}

// The JSON text of every answered item up to its answer's coding, for each form
// and column, and of each coding: the same for every session, so made once.
struct AnswerTexts {
    // [form A, form B][unaided, aided][index]: {"linkId":..,"text":..,"answer":[{"valueCoding":
    std::array<std::array<std::vector<std::string>, 2>, 2> items;
    // Indexed by the answer's position, the number that letter_position gives for a stored letter.
    std::array<std::string, ANSWER_STEPS> codings;
};

const AnswerTexts& answer_texts() {
    // The initialiser of a function's static runs once, even when several threads arrive together;
    // after that the texts are only read.
    static const AnswerTexts texts = [] {
        AnswerTexts built;
        for (int f = 0; f < 2; ++f) {
            const std::string_view form = f == 0 ? "A" : "B";
            const ItemTexts& questions = form_for_code(form).questions;
            for (int c = 0; c < 2; ++c) {
                const AnswerColumn& column = c == 0 ? UNAIDED_COLUMN : AIDED_COLUMN;
                for (std::size_t i = 0; i < questions.size(); ++i) {
                    // Built by hand, not with Object, because the text has to stop in the middle:
                    // its brackets remain open until add_answer_group has added a coding and the
                    // closing "}]}".
                    std::string text = "{\"linkId\":";
                    add_string(text,
                               item_link_id(column, form_a_number(form, static_cast<int>(i))));
                    text += ",\"text\":";
                    add_string(text, fhir_text(questions[i]));
                    text += ",\"answer\":[{\"valueCoding\":";
                    // Pushed in the order of the questions, so that the index of an answer within
                    // the form finds its text.
                    built.items[f][c].push_back(std::move(text));
                }
            }
        }
        for (int p = 0; p < ANSWER_STEPS; ++p) {
            add_coding(built.codings[p], answer_system(), LETTERS[p], OPTION_TEXTS_PAGED[p]);
        }
        return built;
    }();
    return texts;
}

// The QuestionnaireResponse's group of one column: the answered items, in the
// form's order. Nothing when no item of the column is answered.
void add_answer_group(Array& groups, const AnswerColumn& column, const Answers& answers,
                      const SessionRecord& record) {
    const std::string& form = record.config.form;
    const ItemTexts& questions = form_for_code(form).questions;
    // Looked up before anything is written: Object and Array write at once, and FHIR allows no
    // empty array, so a group without answers must not be started.
    bool any = false;
    // Stops at the shorter of the two lists, so a missing or surplus answer does not lead to a
    // read past either end.
    for (std::size_t i = 0; i < answers.size() && i < questions.size(); ++i) {
        any = any || letter_position(answers[i]) >= 0;
    }
    if (!any) return;
    Object group(groups.next());
    group.code("linkId", column.link_id);
    group.code("text", column.text);
    Array items(group.member("item"));
    const AnswerTexts& texts = answer_texts();
    // A form code other than "A" takes the texts of Form B, the same rule as in answer_texts and
    // questionnaire_url.
    const auto& column_texts =
        texts.items[form == "A" ? 0 : 1][column.link_id == UNAIDED_COLUMN.link_id ? 0 : 1];
    for (std::size_t i = 0; i < answers.size() && i < questions.size(); ++i) {
        const int position = letter_position(answers[i]);
        if (position < 0) continue;  // FHIR has no empty answer
        std::string& item = items.next();
        item += column_texts[i];
        item += texts.codings[position];
        // Closes what the prepared text left open: "}" the answer, "]" the list of answers, "}"
        // the item. The coding has already closed its own brace.
        item += "}]}";
    }
}

// A score that is present, with what its Observation needs. Without a figure the Observation is
// still written, but has no component.
struct ScoreObservation {
    ScoreCode code;
    double value;
    std::optional<Figure> figure;
    std::string sentence;
};

}  // namespace

std::string questionnaire_url(std::string_view form_code) {
    return std::string(FHIR_BASE) +
           (form_code == "A" ? "/Questionnaire/form-a" : "/Questionnaire/form-b");
}
const std::string& answer_system() {
    // A static, so that the reference returned stays valid and the address is put together once.
    static const std::string url = std::string(FHIR_BASE) + "/CodeSystem/answer";
    return url;
}
const std::string& score_system() {
    static const std::string url = std::string(FHIR_BASE) + "/CodeSystem/score";
    return url;
}
const std::string& research_id_system() {
    static const std::string url = std::string(FHIR_BASE) + "/research-id";
    return url;
}

std::string fhir_text(std::string_view text) {
    // Most texts hold no control character and no white space at their ends.
    bool plain = trim_whitespace(text).size() == text.size();
    for (std::size_t i = 0; plain && i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C0 controls, DEL, and the C1 controls U+0080 to U+009F (0xC2 0x80-0x9F).
        plain = byte >= 0x20 && byte != 0x7F &&
                !(byte == 0xC2 && i + 1 < text.size() &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F);
    }
    if (plain) return std::string(text);
    std::u32string points = decode_utf8(text);
    for (char32_t& point : points) {
        // A space rather than nothing, so that words parted by a tab or line break do not run
        // together: "Ann\tLee" becomes "Ann Lee".
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) point = U' ';
    }
    // Trimmed after the replacement, because a control character at either end has just become a
    // space. A text of control characters alone ends up empty, which callers take as absent.
    return std::string(trim_whitespace(encode_utf8(points)));
}

// A null key gives the bundle with names, birth date and clinician. With a key these are left out
// and the research id identifies the patient; gender, test date, answers and scores are written in
// both cases.
void append_fhir_bundle(std::string& out, std::string_view file_bytes, const SessionRecord& record,
                        const ResearchKey* key) {
    const auto& patient = record.patient;
    const auto& config = record.config;
    // Stands in for a column that the session lacks. It is static so that the references below
    // have an object that outlives the call.
    static const Answers none;
    const Answers& unaided = record.responses_unaided ? *record.responses_unaided : none;
    const Answers& aided = record.responses_aided ? *record.responses_aided : none;
    const TestType type = test_type_for_code(config.test_type);
    const bool has_form = !config.form.empty();
    const bool pseudonymous = key != nullptr;
    const std::string research_id = pseudonymous ? key->research_id(patient) : "";

    // Without a form these keep their initial state, since answers cannot be scored until it is
    // known which items they belong to.
    GlobalScores scores;
    InterpretationFigures figures;
    if (has_form) {
        scores = compute_global_scores(unaided, aided, config.form, type);
        figures = interpretation_figures(scores, type);
    }

    // The plain digest can be computed by anyone who has the file, and would give the named and
    // the pseudonymous bundle the same ids. With a key the digest comes from the key instead.
    const std::string digest = pseudonymous ? key->keyed_hex(file_bytes) : hex_sha256(file_bytes);
    // The ids depend on the digest and the role alone, with no counter or clock, so a repeated
    // export of the same bytes under the same key gives the same ids. The role keeps the resources
    // of one session apart.
    auto id_of = [&](std::string_view role) {
        return name_uuid("orvel-session:" + digest + "/" + std::string(role));
    };
    const std::string bundle_id = id_of("Bundle");
    const std::string patient_id = id_of("Patient");
    const std::string response_id = id_of("QuestionnaireResponse");
    // Empty when the session has no test date or iso_date yields none; the date members are then
    // left out, not written empty.
    const auto test_date = iso_date(patient.test_date.value_or(""));

    std::vector<ScoreObservation> observations;
    // Each score is tested by itself, so a session with unaided answers alone can still give its
    // one Observation.
    if (scores.unaided) {
        observations.push_back({UNAIDED_SCORE, *scores.unaided, figures.unaided_better_than,
                                unaided_interpretation_text(figures.unaided_better_than)});
    }
    if (scores.aided) {
        observations.push_back({AIDED_SCORE, *scores.aided, figures.aided_better_than,
                                aided_interpretation_text(figures.aided_better_than)});
    }
    if (scores.benefit) {
        observations.push_back({BENEFIT_SCORE, *scores.benefit, figures.benefit,
                                benefit_interpretation_text(figures.benefit)});
    }

    {
        // The enclosing block ends before the final line feed is added. Leaving it destroys the
        // entries first and the bundle second, which writes "]}".
        Object bundle(out);
        bundle.code("resourceType", "Bundle");
        bundle.code("id", bundle_id);
        bundle.code("type", "collection");
        Array entries(bundle.member("entry"));

        {  // The Patient.
            Object entry(entries.next());
            entry.code("fullUrl", "urn:uuid:" + patient_id);
            Object resource(entry.member("resource"));
            resource.code("resourceType", "Patient");
            resource.code("id", patient_id);
            if (pseudonymous) {
                Array identifiers(resource.member("identifier"));
                Object identifier(identifiers.next());
                identifier.code("system", research_id_system());
                identifier.code("value", research_id);
            } else {
                const std::string family = fhir_text(patient.last_name);
                const std::string given = fhir_text(patient.first_name);
                // The list is opened only if a part of the name remains after cleaning, since FHIR
                // accepts neither an empty array nor an empty object.
                if (!family.empty() || !given.empty()) {
                    Array names(resource.member("name"));
                    Object name(names.next());
                    // Cleans the name a second time, which changes nothing, but leaves the member
                    // out when only the given name is there.
                    name.text("family", family);
                    if (!given.empty()) {
                        Array given_names(name.member("given"));
                        add_string(given_names.next(), given);
                    }
                }
            }
            const std::string& gender = patient.gender;
            // FHIR has four codes for gender. The comparison is exact, so an empty value or other
            // spelling becomes "unknown" rather than an invalid code.
            resource.code("gender", gender == "male" || gender == "female" || gender == "other"
                                        ? std::string_view(gender)
                                        : std::string_view("unknown"));
            if (!pseudonymous) {
                if (const auto birth = iso_date(patient.dob)) resource.code("birthDate", *birth);
            }
        }

        {  // The QuestionnaireResponse.
            Object entry(entries.next());
            entry.code("fullUrl", "urn:uuid:" + response_id);
            Object resource(entry.member("resource"));
            resource.code("resourceType", "QuestionnaireResponse");
            resource.code("id", response_id);
            if (has_form) {
                // The form "url|version" is FHIR's way to name one version of a definition. Both
                // parts must match what fhir_definitions_bundle writes.
                resource.code("questionnaire", questionnaire_url(config.form) + "|" +
                                                   std::string(QUESTIONNAIRE_VERSION));
            }
            // Aided answers count only when both columns were tested. With 18 unaided and 17 aided
            // answers such a session is "in-progress"; an unaided test with 18 answers is
            // "completed".
            const bool complete =
                has_form && answered_count(unaided) == ITEMS_PER_FORM &&
                (type != TestType::both || answered_count(aided) == ITEMS_PER_FORM);
            resource.code("status", complete ? "completed" : "in-progress");
            add_reference(resource.member("subject"), patient_id);
            if (test_date) resource.code("authored", *test_date);
            const std::string clinician = fhir_text(patient.clinician);
            if (!pseudonymous && !clinician.empty()) {
                Object author(resource.member("author"));
                author.code("display", clinician);
            }
            // Without a form the answers belong to no item.
            const bool any_unaided = has_form && answered_count(unaided) > 0;
            // Aided answers stored with another test type are not written, in line with the status
            // above, which does not ask for them either.
            const bool any_aided = has_form && type == TestType::both && answered_count(aided) > 0;
            // Checked before the member is opened, so that a response without answers has no
            // "item" at all instead of an empty list.
            if (any_unaided || any_aided) {
                Array groups(resource.member("item"));
                if (any_unaided) add_answer_group(groups, UNAIDED_COLUMN, unaided, record);
                if (any_aided) add_answer_group(groups, AIDED_COLUMN, aided, record);
            }
        }

        for (const ScoreObservation& observation : observations) {
            // The role holds the score's code, for example "Observation/aided", so up to three
            // observations of a session get different ids.
            const std::string id = id_of("Observation/" + std::string(observation.code.code));
            Object entry(entries.next());
            entry.code("fullUrl", "urn:uuid:" + id);
            Object resource(entry.member("resource"));
            resource.code("resourceType", "Observation");
            resource.code("id", id);
            resource.code("status", "final");
            {
                // The braces around this close the list before the resource goes on. Without them
                // its "]" would come after the members that follow. The same holds for derivedFrom
                // below.
                Array categories(resource.member("category"));
                add_codeable_concept(categories.next(), OBSERVATION_CATEGORY, "survey", "Survey");
            }
            add_codeable_concept(resource.member("code"), score_system(), observation.code.code,
                                 observation.code.display);
            add_reference(resource.member("subject"), patient_id);
            if (test_date) resource.code("effectiveDateTime", *test_date);
            add_percent(resource.member("valueQuantity"), shortest_real_text(observation.value));
            {
                Array derived(resource.member("derivedFrom"));
                // Ties the score to the answers from which it was computed.
                add_reference(derived.next(), response_id);
            }
            if (observation.figure) {
                Array components(resource.member("component"));
                Object component(components.next());
                add_codeable_concept(component.member("code"), score_system(), BETTER_THAN.code,
                                     BETTER_THAN.display);
                // The figure's text goes in unquoted, so figure_text must give a bare number
                // without a percent sign or comparison sign.
                add_percent(component.member("valueQuantity"), figure_text(*observation.figure));
            }
            // The last member, so no block of its own is needed: note, notes, resource and entry
            // are destroyed in that order when the loop body ends.
            Array notes(resource.member("note"));
            Object note(notes.next());
            note.text("text", observation.sentence);
        }
    }
    out += '\n';
}

std::string fhir_definitions_bundle() {
    std::string out;
    const std::string version(QUESTIONNAIRE_VERSION);
    // Made from the definition's address and the version, so the ids stay the same from run to run
    // and change together when QUESTIONNAIRE_VERSION does.
    auto id_of = [&](std::string_view what) {
        return name_uuid("orvel-definition:" + std::string(what) + "|" + version);
    };
    {
        Object bundle(out);
        bundle.code("resourceType", "Bundle");
        bundle.code("id", id_of("Bundle"));
        bundle.code("type", "collection");
        Array entries(bundle.member("entry"));

        // Appends an entry to the open list above, so it may be called only while no other entry
        // is being written.
        auto code_system = [&](const std::string& url, std::string_view name,
                               std::string_view title, const std::vector<ScoreCode>& concepts) {
            const std::string id = id_of(url);
            Object entry(entries.next());
            entry.code("fullUrl", "urn:uuid:" + id);
            Object resource(entry.member("resource"));
            resource.code("resourceType", "CodeSystem");
            resource.code("id", id);
            resource.code("url", url);
            resource.code("version", version);
            resource.code("name", name);
            resource.code("title", title);
            resource.code("status", "active");
            resource.code("publisher", APP_PUBLISHER);
            // Appended raw because JSON's true takes no quotes; code() would turn it into a
            // string.
            resource.member("caseSensitive") += "true";
            resource.code("content", "complete");
            // FHIR expects the number of concepts in the whole system here, so it is taken from
            // the list itself.
            resource.number("count", std::to_string(concepts.size()));
            Array list(resource.member("concept"));
            for (const ScoreCode& entry_code : concepts) {
                Object item(list.next());
                item.code("code", entry_code.code);
                item.code("display", entry_code.display);
            }
        };
        std::vector<ScoreCode> answers;
        // The same two arrays supply the codings in the responses, so the code and display of an
        // answer agree in both bundles.
        for (int p = 0; p < ANSWER_STEPS; ++p)
            answers.push_back({LETTERS[p], OPTION_TEXTS_PAGED[p]});
        code_system(answer_system(), "OrvelAnswer", "ORVEL answers", answers);
        code_system(score_system(), "OrvelScore", "ORVEL scores",
                    {UNAIDED_SCORE, AIDED_SCORE, BENEFIT_SCORE, BETTER_THAN});

        for (const std::string_view form : {std::string_view("A"), std::string_view("B")}) {
            const std::string url = questionnaire_url(form);
            const std::string id = id_of(url);
            Object entry(entries.next());
            entry.code("fullUrl", "urn:uuid:" + id);
            Object resource(entry.member("resource"));
            resource.code("resourceType", "Questionnaire");
            resource.code("id", id);
            resource.code("url", url);
            resource.code("version", version);
            resource.code("name", form == "A" ? "OrvelFormA" : "OrvelFormB");
            resource.code("title", form == "A" ? "ORVEL questionnaire, Form A"
                                               : "ORVEL questionnaire, Form B");
            resource.code("status", "active");
            resource.code("publisher", APP_PUBLISHER);
            {
                Array subjects(resource.member("subjectType"));
                add_string(subjects.next(), "Patient");
            }
            const ItemTexts& questions = form_for_code(form).questions;
            Array groups(resource.member("item"));
            // Both columns are defined for each form, whatever a session tested; a response simply
            // leaves out the group it has no answers for.
            for (const AnswerColumn& column : {UNAIDED_COLUMN, AIDED_COLUMN}) {
                Object group(groups.next());
                group.code("linkId", column.link_id);
                group.code("text", column.text);
                group.code("type", "group");
                Array items(group.member("item"));
                for (std::size_t i = 0; i < questions.size(); ++i) {
                    Object item(items.next());
                    // The link id uses the Form A number, the prefix the place in this form. An
                    // item that stood third in Form B and seventh in Form A would have
                    // "unaided-a07" and the prefix "3", so its answers can be compared across
                    // forms.
                    item.code("linkId",
                              item_link_id(column, form_a_number(form, static_cast<int>(i))));
                    item.code("prefix", std::to_string(i + 1));
                    // Cleaned by fhir_text just as in answer_texts, so the wording in a response
                    // equals the wording here.
                    item.text("text", questions[i]);
                    item.code("type", "choice");
                    Array options(item.member("answerOption"));
                    for (int p = 0; p < ANSWER_STEPS; ++p) add_answer_option(options.next(), p);
                }
            }
        }
    }
    out += '\n';
    return out;
}

}  // namespace orvel::cli
