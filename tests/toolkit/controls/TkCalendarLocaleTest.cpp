/*
 * Checks that the calendar's day and month names follow the chosen locale and that an open
 * calendar renews its texts when told of a setting change. One test changes the user's locale from
 * inside a modal dialog and counts the messages that reach a child window. The user's locale and
 * the calendar's locale are separate process-wide settings, so the tests set the second themselves
 * and put English back where later checks need it.
 */
#include "CalendarFixture.h"
#include "platform/classlib/Dialog.h"

namespace vq {
namespace {

using test::CalendarTest;

// A child that counts the setting changes its dialog passes on.
class SettingListener : public CWnd {
public:
    // Counts every WM_SETTINGCHANGE received; exactly one is expected for one locale change.
    int changes = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTINGCHANGE) ++changes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Changes the user's locale while it runs, then ends.
class LocaleDialog : public CDialog {
public:
    explicit LocaleDialog(CWnd* owner) : CDialog(Template(), owner) {}
    SettingListener listener;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        listener.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, this, 100);
        // The listener must exist before this call, and the dialog must still be open, or the
        // message would have no child to reach.
        SetUserDefaultLCID(0x0407);
        EndDialog(IDOK);
        return TRUE;
    }

private:
    static DialogTemplate Template() {
        DialogTemplate t;
        t.rect = RECT{0, 0, 100, 80};
        return t;
    }
};

TEST_F(CalendarTest, AUserLocaleChangeReachesAChildOfADialogAndTheNamesFollowIt) {
    LocaleDialog dialog(&owner);
    dialog.DoModal();
    EXPECT_EQ(dialog.listener.changes, 1);
    // The names use the calendar's own locale, so the user's new one is handed over here.
    SetCalendarLocale(GetUserDefaultLCID());
    std::string sunday;
    ASSERT_TRUE(GetDayName(sunday, 1, TRUE));
    EXPECT_EQ(sunday, "Sonntag");
    SetUserDefaultLCID(0x0409);

    SetCalendarLocale(0x0409);
    TkCalendar calendar;
    Open(calendar, 0x39C000);
    // Days are numbered from Sunday as 1, so 2 puts Monday in column 1 and Sunday in column 7.
    calendar.SetFirstDayOfWeek(2, TRUE);
    const char* const expected[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int column = 1; column <= 7; ++column)
        EXPECT_EQ(calendar.GetHeader().GetColumnName(column), expected[column - 1]);
    calendar.GetHeader().SetFlags(calendar.GetHeader().GetFlags() | TkPanel::fullDayNames);
    EXPECT_EQ(calendar.GetHeader().GetColumnName(7), "Sunday");

    // An open calendar told of a setting change takes the names of the locale now in force.
    calendar.SetDate(OleDateTime(2024, 3, 15, 12, 0, 0), TRUE);
    EXPECT_EQ(calendar.GetTitle().GetText(), "March 2024");
    SetCalendarLocale(0x0407);
    // The title is drawn from stored text, so the new locale shows once this message has made the
    // calendar rebuild it.
    calendar.SendMessage(WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(calendar.GetTitle().GetText(), "März 2024");
    EXPECT_EQ(calendar.GetHeader().GetColumnName(7), "Sonntag");
    SetCalendarLocale(0x0409);
}

TEST_F(CalendarTest, NamesComeFromTheCalendarLocaleAsStandAloneForms) {
    struct Case {
        LCID locale;
        int month;
        const char* name;
    };
    // Polish tells the forms apart: "styczeń" stands alone, while a date would use "stycznia".
    const Case cases[] = {
        {0x0415, 1, "styczeń"}, {0x0407, 3, "März"}, {0x0411, 12, "12月"}, {0x0809, 9, "September"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        SetCalendarLocale(c.locale);
        std::string name;
        ASSERT_TRUE(GetMonthName(name, c.month, TRUE));
        EXPECT_EQ(name, c.name);
    }
    // Months end at 12 and days start at 1. A refused number returns FALSE and leaves the caller's
    // string untouched.
    std::string name = "kept";
    EXPECT_FALSE(GetMonthName(name, 13, TRUE));
    EXPECT_FALSE(GetDayName(name, 0, TRUE));
    EXPECT_EQ(name, "kept");
}

} // namespace
} // namespace vq
