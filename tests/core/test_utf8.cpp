// UTF-8 read as code points, as the session file, the report and the date check
// read it, and trimmed of white space as the date check and the patient's names are.
#include <QtTest>

#include "core/text/utf8.h"

using namespace orvel;

// Checks the decoding, encoding, validation and trimming of UTF-8 against fixed byte sequences.
// The rule throughout is that a byte which starts no well-formed character counts as one
// replacement character of length 1, so decoding goes on at the very next byte. The search for the
// first bad byte is tried at many offsets, since it passes over ASCII in blocks.
class Utf8Test : public QObject {
    Q_OBJECT

private slots:
    void first_code_point_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("well_formed");
        QTest::newRow("ASCII") << QByteArray("A") << 0x41u << 1 << true;
        QTest::newRow("e acute") << QByteArray("\xC3\xA9") << 0xE9u << 2 << true;
        QTest::newRow("right single quote") << QByteArray("\xE2\x80\x99") << 0x2019u << 3 << true;
        // The four bytes give 0x1F000 + 0x4C0 + 0x05 = 0x1F4C5, as each byte after the first adds
        // six bits.
        QTest::newRow("above U+FFFF") << QByteArray("\xF0\x9F\x93\x85") << 0x1F4C5u << 4 << true;
        // From here on the length is 1 however many bytes the broken sequence has. The flag is
        // needed beside the value, because U+FFFD can also be written in well-formed UTF-8.
        QTest::newRow("stray continuation") << QByteArray("\x80") << 0xFFFDu << 1 << false;
        QTest::newRow("cut off") << QByteArray("\xE2\x80") << 0xFFFDu << 1 << false;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << 0xFFFDu << 1 << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << 0xFFFDu << 1 << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 0xFFFDu << 1 << false;
        QTest::newRow("no lead byte") << QByteArray("\xFF") << 0xFFFDu << 1 << false;
    }

    void first_code_point() {
        QFETCH(QByteArray, bytes);
        QFETCH(uint, value);
        QFETCH(int, length);
        QFETCH(bool, well_formed);
        const CodePoint c = code_point_at(std::string_view(bytes.constData(), bytes.size()), 0);
        QCOMPARE(static_cast<uint>(c.value), value);
        QCOMPARE(static_cast<int>(c.length), length);
        QCOMPARE(c.well_formed, well_formed);
    }

    void each_ill_formed_byte_is_one_character() {
        // E2 asks for two more bytes but gets one before the b, so E2 and 80 each become U+FFFD
        // and the b survives. The first bad byte is at offset 1, right after the a.
        const std::string text =
            "a\xE2\x80"
            "b\xC3\xA9";
        QCOMPARE(decode_utf8(text), (std::u32string{U'a', 0xFFFD, 0xFFFD, U'b', 0xE9}));
        QCOMPARE(first_invalid_utf8(text), std::optional<std::size_t>(1));
        QCOMPARE(first_invalid_utf8("Ren\xC3\xA9"
                                    "e"),
                 std::optional<std::size_t>());
        const std::u32string round = {U'a', 0xE9, 0x2019, 0x1F4C5};
        QCOMPARE(decode_utf8(encode_utf8(round)), round);
    }

    // Runs of ASCII are passed over eight bytes at a time: a bad byte is found at
    // every place within and after such runs, and a good character there is passed.
    void the_first_bad_byte_is_found_after_any_run_of_ascii_data() {
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<bool>("bad");
        QTest::newRow("a stray continuation") << QByteArray("\x80") << true;
        QTest::newRow("a character cut off") << QByteArray("\xE2\x80") << true;
        QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << true;
        QTest::newRow("e acute") << QByteArray("\xC3\xA9") << false;
        QTest::newRow("above U+FFFF") << QByteArray("\xF0\x9F\x93\x85") << false;
    }

    void the_first_bad_byte_is_found_after_any_run_of_ascii() {
        QFETCH(QByteArray, inserted);
        QFETCH(bool, bad);
        // Lengths 0 to 20 put the inserted bytes at every position within a block of eight, and
        // behind one and two full blocks.
        for (std::size_t before = 0; before <= 20; ++before) {
            for (std::size_t after : {0, 1, 7, 8, 9, 17}) {
                // When the inserted character is good, a final FF gives the search something to
                // find. With 3 letters before, the two bytes of e acute and 7 letters after, the
                // expected offset is 3 + 2 + 7 = 12.
                const std::string text = std::string(before, 'a') + inserted.toStdString() +
                                         std::string(after, 'z') + (bad ? "" : "\xFF");
                const std::size_t expected = bad ? before : before + inserted.size() + after;
                QCOMPARE(first_invalid_utf8(text), std::optional<std::size_t>(expected));
            }
        }
        // Five full blocks and no bad byte: the search must come to the end and report nothing.
        QCOMPARE(first_invalid_utf8(std::string(40, 'a')), std::optional<std::size_t>());
    }

    void trimming_stops_at_the_text() {
        QCOMPARE(trim_whitespace(" \t a b \r\n"), std::string_view("a b"));
        // U+2003 is a space of three bytes, so trimming from the end has to step back over whole
        // characters, not single bytes.
        QCOMPARE(trim_whitespace("\u2003\u00e9\u2003"), std::string_view("\u00e9"));
        // Bytes that are no UTF-8 are kept, not read past.
        QCOMPARE(trim_whitespace("\xa0x\xc2"), std::string_view("\xa0x\xc2"));
        QCOMPARE(trim_whitespace(""), std::string_view());
    }
};

QTEST_APPLESS_MAIN(Utf8Test)
#include "test_utf8.moc"
