// What a screen reader and a keyboard-only user get: a spoken name for every
// input, choice and button, and the one-item-per-page page answered and moved on
// without the mouse.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "support/app_fixture.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

QString spoken_name(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// Every entry, button and letter box under `page` that has no spoken name.
QStringList unnamed_controls(QWidget* page) {
    QStringList unnamed;
    QList<QWidget*> controls;
    for (auto* w : page->findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(w->parentWidget()) == nullptr) controls << w;
    }
    for (auto* w : page->findChildren<QAbstractButton*>()) controls << w;
    for (auto* w : page->findChildren<QComboBox*>()) controls << w;
    for (QWidget* control : controls) {
        if (spoken_name(control).isEmpty()) {
            unnamed << control->metaObject()->className() + QString(" ") + control->objectName();
        }
    }
    return unnamed;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void every_control_has_a_spoken_name_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("one item per page") << "paged";
        QTest::newRow("all items") << "all";
    }

    void every_control_has_a_spoken_name() {
        QFETCH(QString, layout);
        AppFixture f;
        f.choose("A", layout, "both");
        f.select_tab(1);
        for (QWidget* page :
             {f.app().tab_patient, f.app().tab_items, f.app().tab_results, f.app().tab_load}) {
            const QStringList unnamed = unnamed_controls(page);
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        }
    }

    void entries_are_named_by_their_labels() {
        AppFixture f;
        const QList<std::pair<QString, QString>> entries = {{"first_name_entry", "First Name"},
                                                            {"last_name_entry", "Last Name"},
                                                            {"test_date_entry", "Test Date"},
                                                            {"dob_entry", "Date of Birth"},
                                                            {"age_entry", "Age"},
                                                            {"clinician_entry", "Clinician"}};
        for (const auto& [name, label] : entries) {
            auto* entry = f.find<QLineEdit>(name);
            QVERIFY2(entry != nullptr, qPrintable(name));
            QVERIFY2(spoken_name(entry).startsWith(label), qPrintable(spoken_name(entry)));
        }
    }

    // Tab into the page, choose each column with the keyboard, and press Next.
    void one_item_per_page_without_the_mouse() {
        AppFixture f;
        f.choose("A", "paged", "both");
        f.root().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.root()));
        f.app().notebook->tabBar()->setFocus();
        f.select_tab(1);
        QTRY_VERIFY(f.app().notebook->tabBar()->hasFocus());
        QTRY_VERIFY(f.find<QWidget>("unaided_0")->isVisible());  // the page has been shown

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("unaided_0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // moves and chooses
        QCOMPARE(f.app().var_paged_unaided->get(), 1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("aided_0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.app().var_paged_aided->get(), 0);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Previous is disabled
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("btn_next"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.app().current_q_index, 1);
        QCOMPARE(f.app().responses_unaided[0], std::string("B"));
        QCOMPARE(f.app().responses_aided[0], std::string("A"));
        QVERIFY(f.dialogs().calls.isEmpty());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
