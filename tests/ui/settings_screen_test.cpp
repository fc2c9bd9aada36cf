#include "app/my_app.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "core/utils/shop_details_helper.h"
#include "services/counter_name.h"
#include "services/invoice_document.h"
#include "services/invoice_numbers.h"
#include "services/scale_layouts.h"
#include "services/state_providers.h"
#include "shop/billing/invoice_series.h"
#include "shop/till/day_book.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/home/home_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// Holds one shop for one test. The members are declared so that the app is destroyed before the
// platform it refers to, and screen points into the app, so it is stale from app.reset() until the
// next open().
class SettingsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The profile must be stored before open(), because the tests expect the card to show it
        // as soon as the page has loaded. The GSTIN ends in a check character that fits, which the
        // test of a wrong GSTIN relies on.
        ShopDetailsHelper::saveDetails(t.database, QStringLiteral("Gupta Stores"), QStringLiteral("Ramesh Gupta"),
                                       QStringLiteral("12 MG Road, Pune"), QStringLiteral("98450 12345"),
                                       QStringLiteral("27AAPFU0939F1ZV"));
        // The details were written from the test's own thread, while later work is submitted to
        // the database thread. A Qt SQL connection may be used only in the thread that created it,
        // so this one is closed before the app starts.
        t.database.close();
        // A fixed moment makes results that depend on the time predictable: the backup test
        // expects exactly this date and time in the file name.
        t.clock.time = QDateTime(QDate(2025, 12, 14), QTime(9, 30, 15));
        open();
    }
    void TearDown() override { app.reset(); }

    // Also called by tests in the middle of their run, after app.reset(), to start the app a
    // second time. It must return void, because gtest's ASSERT macros leave the function they
    // stand in with a plain return.
    void open()
    {
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        // The index is set before the page is looked up and waited for; 6 is the last place in the
        // rail, Settings. The wait matters because the page reads its data asynchronously, and a
        // check made earlier could see empty texts.
        t.container->read(navigationProvider).setIndex(6);
        screen = qobject_cast<SettingsScreen *>(app->homeScreen()->page(6));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }));
    }
    // Looked up anew on each call, since the panel on top changes as dialogs open and close. The
    // tests treat null as no dialog being open.
    QWidget *dialog() const { return app->overlays()->topPanel(); }
    // Types the text over what the field holds, and Enter, as the owner does.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        // Delete is needed for an empty text: keyClicks then sends no key at all, and without it
        // the old value would stay in the field and be entered again by Return.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void click(const char *button) const
    {
        // Stops before a null dialog is searched for the button. The button is found by its object
        // name, such as "save" or "confirm", not by the caption the owner reads.
        ASSERT_NE(dialog(), nullptr);
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    bool messageIs(const QString &text) const
    {
        // Runs the event loop while it waits, so results from the database thread can arrive, and
        // returns false after 15 seconds. The whole text must match; for a message that ends in a
        // path or a reason that varies, messageStarts is used.
        return QTest::qWaitFor([&] { return app->messenger()->currentText() == text; }, 15000);
    }
    bool messageStarts(const QString &text) const
    {
        return QTest::qWaitFor([&] { return app->messenger()->currentText().startsWith(text); }, 15000);
    }

    // Declared before app so that it is destroyed after it; the app is built on this object's
    // container.
    TestPlatform t;
    std::unique_ptr<MyApp> app;
    SettingsScreen *screen = nullptr;
};

} // namespace

TEST_F(SettingsScreenTest, ShowsTheProfileAndSavesItAsTyped)
{
    EXPECT_EQ(screen->profileText(QStringLiteral("name")), QStringLiteral("Gupta Stores"));
    EXPECT_EQ(screen->profileText(QStringLiteral("owner")), QStringLiteral("Owner: Ramesh Gupta"));
    EXPECT_EQ(screen->profileText(QStringLiteral("gstin")), QStringLiteral("GSTIN: 27AAPFU0939F1ZV"));

    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editProfile")), Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    // The label texts double as the object names of the fields, so a changed label also changes
    // what findChild looks for here.
    const QStringList labels{QStringLiteral("Shop Name"), QStringLiteral("Owner Name"), QStringLiteral("Shop Address"),
                             QStringLiteral("Registered Phone"), QStringLiteral("GSTIN / Tax ID")};
    EXPECT_EQ(dialog()->findChild<QLineEdit *>(labels[0])->text(), QStringLiteral("Gupta Stores"));
    // All five fields are emptied, the shop's name included, so the save below also shows that
    // none of them is required.
    for (const QString &label : labels)
        dialog()->findChild<QLineEdit *>(label)->clear();
    // The turnover band is ticked: HSN codes of six digits from now on, said on the card.
    auto *turnover = dialog()->findChild<QCheckBox *>(QStringLiteral("turnoverAbove5Cr"));
    ASSERT_NE(turnover, nullptr);
    EXPECT_FALSE(turnover->isChecked());
    turnover->setChecked(true);
    click("save");
    ASSERT_TRUE(messageIs(QStringLiteral("✅ Profile details updated successfully!")));
    EXPECT_EQ(app->overlays()->count(), 0);
    // The card is refreshed after the save, so the first changed text is waited for. The phone and
    // GSTIN lines are then read without a further wait and must have changed along with it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen->profileText(QStringLiteral("address")) == QStringLiteral("No Address Provided"); }));
    EXPECT_EQ(screen->profileText(QStringLiteral("phone")), QStringLiteral("No Phone Provided"));
    EXPECT_EQ(screen->profileText(QStringLiteral("gstin")), QStringLiteral("GSTIN: Not Configured"));
    // Read back on the database thread rather than from the page, so that the check covers what
    // was stored and not just what is shown. The empty name confirms that clearing a field
    // overwrites the old value.
    auto stored = t.databaseThread->submit([&] { return ShopDetailsHelper::getDetails(t.database); });
    ASSERT_TRUE(waitFor(stored));
    EXPECT_TRUE(stored.result().name.isEmpty());
    EXPECT_TRUE(stored.result().turnoverAbove5Cr);
    EXPECT_TRUE(screen->profileText(QStringLiteral("turnover")).contains(QStringLiteral("6 digits")));
}

// One rule for every dialog: a click outside closes it only while nothing was typed into it.
TEST_F(SettingsScreenTest, AClickOutsideNeverLosesWhatWasTyped)
{
    // The backdrop is fetched at each click because the first dialog, with its backdrop, is gone
    // by the second. The point 4 pixels in from the lower left corner lies clear of the panel in
    // the middle.
    const auto clickOutside = [&] {
        QWidget *backdrop = app->overlays()->topBackdrop();
        QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(4, backdrop->height() - 4));
    };
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editProfile")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    clickOutside();
    EXPECT_EQ(app->overlays()->count(), 0) << "nothing typed: it closes";

    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editProfile")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QLineEdit *name = dialog()->findChild<QLineEdit *>(QStringLiteral("Shop Name"));
    name->setFocus();
    // Puts the cursor at the end without selecting, so that the keys add to the name: "Gupta
    // Stores" becomes "Gupta Stores & Sons". With the text selected, the first key would replace
    // it.
    name->end(false);
    // Sent as keys and not with setText, because QLineEdit emits textEdited only for edits made by
    // the user.
    QTest::keyClicks(name, QStringLiteral(" & Sons"));
    clickOutside();
    ASSERT_EQ(app->overlays()->count(), 1) << "what was typed stays";
    EXPECT_EQ(name->text(), QStringLiteral("Gupta Stores & Sons"));
    // A click on the dialog's own blank space keeps Escape working.
    QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(dialog()->width() - 6, dialog()->height() / 2));
    // The key goes to whichever widget has the focus, so this also needs the click before it to
    // have left the focus inside the dialog. Escape closes the dialog although text was typed;
    // only the click outside is held back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(app->overlays()->count(), 0);
}

// A save that fails says why and keeps the dialog open with what was typed, ready to try again.
TEST_F(SettingsScreenTest, AFailedSaveSaysWhyAndKeepsWhatWasTyped)
{
    // The table is dropped after the page has loaded, so the card still shows the old profile and
    // the failure comes first at the save. The drop is waited for, otherwise the save could
    // overtake it.
    auto broken =
        t.databaseThread->submit([&] { t.database.database().exec(QStringLiteral("DROP TABLE shop_profile")); });
    ASSERT_TRUE(waitFor(broken));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editProfile")), Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    auto *name = dialog()->findChild<QLineEdit *>(QStringLiteral("Shop Name"));
    name->setText(QString::fromUtf8("श्री गुप्ता स्टोर्स"));
    click("save");
    ASSERT_TRUE(messageStarts(QStringLiteral("❌ Could not save the profile: ")));
    // The message must carry the database's own reason, which names the missing table, and not
    // just say that the save failed.
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("shop_profile")));
    ASSERT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(name->text(), QString::fromUtf8("श्री गुप्ता स्टोर्स"));
    // The button has to be usable again after the failure, or the owner could not try once more
    // from the open dialog. The card behind it must keep the stored name, not the one that was
    // refused.
    EXPECT_TRUE(dialog()->findChild<QPushButton *>(QStringLiteral("save"))->isEnabled());
    EXPECT_EQ(screen->profileText(QStringLiteral("name")), QStringLiteral("Gupta Stores"));
}

// Starts with the switch off, turns it on, starts the app again and turns it off. Only the app is
// rebuilt: the container and the preferences stay, so the last check looks into the preferences
// themselves, where off must be written as false.
TEST_F(SettingsScreenTest, TheSwitchIsStoredAndSurvivesARestart)
{
    EXPECT_FALSE(screen->autoBackupSwitch()->isChecked());
    QTest::mouseClick(screen->autoBackupSwitch(), Qt::LeftButton);
    EXPECT_TRUE(messageIs(QStringLiteral("✅ Daily Auto Backups Enabled")));
    app.reset();
    open();
    EXPECT_TRUE(screen->autoBackupSwitch()->isChecked());
    QTest::mouseClick(screen->autoBackupSwitch(), Qt::LeftButton);
    EXPECT_TRUE(messageStarts(QStringLiteral("⚠️ Daily Auto Backups Disabled")));
    EXPECT_EQ(t.preferences.values.value(QStringLiteral("auto_backup_enabled")), QVariant(false));
}

// Rounding bills to the rupee: off at first, and the next bill at the counter is made the
// chosen way at once; the choice is the shop's, kept in its profile for every counter, and
// saving the profile leaves it as it is.
TEST_F(SettingsScreenTest, RoundingBillsToTheRupeeTakesEffectAtOnce)
{
    CartNotifier &cart = t.container->read(cartProvider);
    Product butter;
    butter.id = 1;
    butter.name = QStringLiteral("Amul Butter 500g");
    butter.sellingPrice = 285;
    butter.discountPercentage = 5;
    butter.gstPercentage = 12;
    butter.stockQuantity = 5;
    cart.addProduct(butter);
    EXPECT_FALSE(screen->roundToRupeeSwitch()->isChecked());
    EXPECT_EQ(cart.state().figures().grand(), 30325);
    QTest::mouseClick(screen->roundToRupeeSwitch(), Qt::LeftButton);
    EXPECT_TRUE(messageIs(QStringLiteral("Bills are now rounded to the rupee.")));
    EXPECT_EQ(cart.state().figures().roundOff, -25);
    EXPECT_EQ(cart.state().figures().grand(), 30300);
    // Signed as every amount is.
    EXPECT_EQ(InvoiceDocument::roundOffText(cart.state().figures().roundOff), QStringLiteral("-₹0.25"));
    EXPECT_EQ(InvoiceDocument::roundOffText(47), QStringLiteral("+₹0.47"));
    app.reset();
    // Saving the profile, at this counter or another, keeps the shop's rounding.
    ShopDetails shop;
    auto renamed = t.databaseThread->submit([&] {
        shop = ShopDetailsHelper::getDetails(t.database);
        ShopDetails typed = shop;
        typed.roundToRupee = false;
        typed.name = QStringLiteral("Gupta General Stores");
        ShopDetailsHelper::saveDetails(t.database, typed);
    });
    ASSERT_TRUE(waitFor(renamed));
    EXPECT_TRUE(shop.roundToRupee);
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->roundToRupeeSwitch()->isChecked(); }));
    QTest::mouseClick(screen->roundToRupeeSwitch(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart.state().figures().roundOff == 0; }));
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] { shop = ShopDetailsHelper::getDetails(t.database); })));
    EXPECT_FALSE(shop.roundToRupee);
    EXPECT_EQ(shop.name, QStringLiteral("Gupta General Stores"));
}

// A counter that rounded its bills on its own before the choice was the shop's gives its
// choice to the shop the first time the profile is read, and lets its own go.
TEST_F(SettingsScreenTest, ACountersOwnRoundingBecomesTheShops)
{
    app.reset();
    t.preferences.values.insert(QStringLiteral("billing/roundToRupee"), true);
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->roundToRupeeSwitch()->isChecked(); }));
    EXPECT_TRUE(t.container->read(cartProvider).state().roundToRupee);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return t.preferences.values.value(QStringLiteral("billing/roundToRupee")) == QVariant(false); }));
    ShopDetails shop;
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] { shop = ShopDetailsHelper::getDetails(t.database); })));
    EXPECT_TRUE(shop.roundToRupee);
}

// The scale's layouts are typed as the owner says them, kept for the counter, and refused with
// the reason (the field back as it was) when they cannot be a scale's.
TEST_F(SettingsScreenTest, ScaleBarcodesAreTypedAndKept)
{
    auto *field = screen->findChild<QLineEdit *>(QStringLiteral("scaleBarcodes"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("21 weight, 23 price"));
    const auto type = [&](const QString &text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    type(QStringLiteral("19 weight"));
    EXPECT_TRUE(messageStarts(QStringLiteral("❌ 19 weight: A scale code's prefix is two digits from 20 to 29.")));
    EXPECT_EQ(field->text(), QStringLiteral("21 weight, 23 price"));
    // Typed again after the refusal, it is answered at once, not when the refusal's time is up.
    type(QStringLiteral("25 Weight 4/6,  28 price"));
    EXPECT_EQ(app->messenger()->currentText(),
              QStringLiteral("Scale barcodes are now read as 25 weight 4/6, 28 price."));
    EXPECT_EQ(field->text(), QStringLiteral("25 weight 4/6, 28 price"));
    EXPECT_EQ(t.preferences.values.value(QStringLiteral("billing/scaleBarcodes")),
              QVariant(QStringLiteral("25 weight 4/6, 28 price")));
    const auto layouts = ScaleLayouts::read(&t.preferences);
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0], (ScaleBarcode::Layout{QStringLiteral("25"), 4, 6, false}));
    type(QStringLiteral("25 weight, 25 price"));
    EXPECT_TRUE(messageStarts(QStringLiteral("❌ The prefix 25 is given twice.")));
}

// The invoices' series prefix: letters kept in capitals, anything else refused with the reason,
// blank back to the numbers by the moment of sale; the next sale takes the series' number.
TEST_F(SettingsScreenTest, TheInvoicePrefixIsTypedCheckedAndKept)
{
    auto *field = screen->findChild<QLineEdit *>(QStringLiteral("invoicePrefix"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    const auto type = [&](const QString &text) { retype(field, text); };
    // Refused for its digit, not its length. The field goes back to what it held before, which at
    // this point is empty.
    type(QStringLiteral("Q1"));
    EXPECT_TRUE(messageStarts(QStringLiteral("❌ An invoice prefix is 1 to 3 letters from A to Z (\"Q1\" is not)")));
    EXPECT_TRUE(field->text().isEmpty());
    type(QStringLiteral(" gs "));
    // Spaces around the letters are dropped and the letters turned into capitals, so " gs " is
    // accepted as GS. The field and the preference are checked without waiting: both must be set
    // once Return has been handled.
    EXPECT_EQ(field->text(), QStringLiteral("GS"));
    EXPECT_EQ(InvoiceNumbers::prefix(&t.preferences), QStringLiteral("GS"));
    // Worked out from the test clock by the same function that names the series, so this test
    // checks that the year appears in the message but does not fix how it is written.
    const QString year = InvoiceSeries::financialYear(t.clock.now().date());
    EXPECT_TRUE(messageIs(QStringLiteral("Invoices are now numbered in the series GS/%1/000001, each number after "
                                         "the last one recorded.")
                              .arg(year)));
    // An empty entry is a valid choice and not an error: it removes the prefix. It reaches the
    // field only because retype deletes the old text first.
    type(QString());
    EXPECT_TRUE(InvoiceNumbers::prefix(&t.preferences).isEmpty());
    EXPECT_TRUE(messageIs(QStringLiteral("Invoices are now numbered by the moment of sale (INV-…).")));
}

// The counter's name is kept as typed; renaming it while its day is open is refused, so that the
// open day is never left behind under the old name.
TEST_F(SettingsScreenTest, TheCounterIsRenamedOnlyWithItsDayClosed)
{
    auto *field = screen->findChild<QLineEdit *>(QStringLiteral("counterName"));
    ASSERT_NE(field, nullptr);
    // Compared with what CounterName gives for these preferences, so the wording of the default
    // name is not fixed here.
    EXPECT_EQ(field->text(), CounterName::of(&t.preferences));
    const auto type = [&](const QString &text) { retype(field, text); };
    // The spaces at both ends are dropped before the name is stored, which matters because the day
    // below is looked up by that name.
    type(QStringLiteral(" Front counter "));
    EXPECT_TRUE(messageIs(QStringLiteral("This counter is now called Front counter.")));
    EXPECT_EQ(CounterName::of(&t.preferences), QStringLiteral("Front counter"));

    // The day is opened straight in the database, under exactly the name stored above. It must be
    // recorded before the next rename is typed, since the refusal depends on finding it.
    auto opened = t.databaseThread->submit(
        [&] { DayBook::open(t.database.connection(), QStringLiteral("Front counter"), 0, t.clock.now()); });
    ASSERT_TRUE(waitFor(opened));
    type(QStringLiteral("Back counter"));
    EXPECT_TRUE(messageStarts(QStringLiteral("❌ The day at Front counter is open: close it")));
    // After the refusal both the field and the preference must hold the old name; if only one went
    // back, the page would show a name the counter does not use.
    EXPECT_EQ(field->text(), QStringLiteral("Front counter"));
    EXPECT_EQ(CounterName::of(&t.preferences), QStringLiteral("Front counter"));
}

// Walks the backup from a cancelled question to the finished file and the opened folder, and
// checks in between that a running backup cannot be started twice.
TEST_F(SettingsScreenTest, ManualBackupConfirmsSavesAndSaysWhere)
{
    QTest::mouseClick(screen->card(QStringLiteral("Manual Backup")), Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    click("cancel");
    // Cancelling must leave no trace, not even an empty folder: the folder may be created only
    // once the backup has been confirmed.
    EXPECT_FALSE(QDir(screen->backupService().backupFolder()).exists());

    // A backup changes nothing: the question starts on its action, so Enter takes it.
    QTest::mouseClick(screen->card(QStringLiteral("Manual Backup")), Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("confirm"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Checked without a wait, because the page has to be marked busy while the key is still being
    // handled. If that came later, the second click below could open the question again.
    EXPECT_TRUE(screen->isBusy());
    // A second tap while it runs starts nothing.
    QTest::mouseClick(screen->card(QStringLiteral("Manual Backup")), Qt::LeftButton);
    EXPECT_EQ(app->overlays()->count(), 0);
    ASSERT_TRUE(messageStarts(QStringLiteral("✅ Backup Saved: ")));
    // The name comes from the test clock, 14 December 2025 at 09:30:15. Only the end is compared
    // because the folder before it differs from run to run.
    EXPECT_TRUE(app->messenger()->currentText().endsWith(QStringLiteral("backup_20251214_093015.db")));
    EXPECT_FALSE(screen->isBusy());

    QTest::mouseClick(screen->card(QStringLiteral("View Backups")), Qt::LeftButton);
    // Stops here if nothing was started, since back() needs a list that is not empty. The launcher
    // records the command, so the folder path can be compared in the separators of the platform.
    ASSERT_FALSE(t.launcher.started.isEmpty());
    EXPECT_EQ(
        t.launcher.started.back(),
        (QStringList{QStringLiteral("open-folder"), QDir::toNativeSeparators(screen->backupService().backupFolder())}));
}

// Goes through three restores in a row: no file chosen, a file that is not a database, and a real
// backup. The file dialog's answers are set before each question is confirmed; at first there are
// none, which stands for cancelling.
TEST_F(SettingsScreenTest, RestoreAsksChecksAndEndsInARestart)
{
    // A cancelled file dialog.
    QTest::mouseClick(screen->card(QStringLiteral("Restore Data")), Qt::LeftButton);
    click("confirm");
    ASSERT_TRUE(messageIs(QStringLiteral("Restore cancelled: nothing was changed.")));

    // A file that is no database: refused with the reason.
    const QString text = t.root.filePath(QStringLiteral("list.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    // Closed before the restore so that the text is written out of QFile's buffer and the check
    // reads the whole file.
    file.close();
    t.fileDialog.answers = {text};
    QTest::mouseClick(screen->card(QStringLiteral("Restore Data")), Qt::LeftButton);
    click("confirm");
    ASSERT_TRUE(messageStarts(QStringLiteral("⚠️ This file is not a Quillmart database.")));

    // A real backup: the only way on is to close the program.
    QFuture<QString> backup = BackupService(*t.databaseThread, t.database, t.platform(), screen).createBackup();
    // The file must be complete before it is offered for restoring, and result() is asked for only
    // once the future has finished.
    ASSERT_TRUE(waitFor(backup));
    // The backup reports its path with the platform's separators, while Qt's file dialogs return
    // forward slashes, so it is turned back into that form.
    t.fileDialog.answers = {QDir::fromNativeSeparators(backup.result())};
    QTest::mouseClick(screen->card(QStringLiteral("Restore Data")), Qt::LeftButton);
    // Restoring starts on Cancel and says so; the spinner turns on the restore's own card.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cancel"));
    EXPECT_EQ(dialog()->findChild<QLabel *>(QStringLiteral("safeChoiceHint"))->text(),
              QStringLiteral("Cancel is chosen, so Enter changes nothing. Tab to “Restore Now” to go ahead."));
    click("confirm");
    // A card holds its icon and its spinner in one stack, with the spinner at index 1. Comparing
    // two cards shows that the restore does not make the backup's card turn as well.
    const auto spinning = [&](const char *card) {
        return screen->card(QString::fromLatin1(card))
                   ->findChild<QStackedWidget *>(QStringLiteral("iconBox"))
                   ->currentIndex()
            == 1;
    };
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(spinning("Restore Data"));
    EXPECT_FALSE(spinning("Manual Backup"));
    // The null check is needed because the question closes at once and the closing dialog appears
    // only when the restore is done, so for a while there may be no panel.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog() && dialog()->objectName() == QStringLiteral("restoredDialog"); }));
    // Unlike the profile dialog, this one stays open on a click outside. The open program must not
    // go on over the restored data, so its button, which ends with exit status 0, is the way out.
    QTest::mouseClick(app->overlays()->topBackdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog()->objectName(), QStringLiteral("restoredDialog"));
    click("closeApp");
    EXPECT_EQ(t.launcher.exitStatus, 0);
}

// The profile refuses a GSTIN with a wrong check character as it is typed, not first at the GST
// export; an empty one is a shop not yet registered.
TEST_F(SettingsScreenTest, AWrongGstinIsSaidAsItIsTyped)
{
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editProfile")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QLineEdit *gstin = dialog()->findChild<QLineEdit *>(QStringLiteral("GSTIN / Tax ID"));
    QLabel *problem = dialog()->findChild<QLabel *>(QStringLiteral("gstinProblem"));
    gstin->setFocus();
    gstin->selectAll();
    // Differs from the shop's valid GSTIN only in the last character, W instead of V, so length
    // and pattern are right and only the check character can be at fault.
    QTest::keyClicks(gstin, QStringLiteral("27AAPFU0939F1ZW"));
    // Neither Return nor the save button has been used yet: the hint must come from the typing
    // alone.
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("does not match"))) << problem->text().toStdString();
    click("save");
    EXPECT_EQ(app->overlays()->count(), 1) << "not saved";
    // Only the last character is replaced. The hint has to disappear once the V is typed, again
    // before anything is saved.
    QTest::keyClick(gstin, Qt::Key_Backspace);
    QTest::keyClicks(gstin, QStringLiteral("V"));
    EXPECT_FALSE(problem->isVisible());
    click("save");
    ASSERT_TRUE(messageIs(QStringLiteral("✅ Profile details updated successfully!")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen->profileText(QStringLiteral("gstin")) == QStringLiteral("GSTIN: 27AAPFU0939F1ZV"); }));
}

// The shop's UPI ID is checked before it is kept; a good one is kept with its payee name and
// shows on the profile card.
TEST_F(SettingsScreenTest, TheUpiIdIsCheckedAndKeptWithItsPayee)
{
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editProfile")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    auto *upi = dialog()->findChild<QLineEdit *>(QStringLiteral("upiId"));
    auto *payee = dialog()->findChild<QLineEdit *>(QStringLiteral("upiName"));
    QLabel *problem = dialog()->findChild<QLabel *>(QStringLiteral("upiProblem"));
    ASSERT_NE(upi, nullptr);
    // The seeded profile has no UPI ID, so the text goes into an empty field. It lacks the "@"
    // that separates the name from the handle.
    QTest::keyClicks(upi, QStringLiteral("gupta stores"));
    click("save");
    EXPECT_EQ(app->overlays()->count(), 1) << "not saved";
    EXPECT_TRUE(problem->text().contains(QStringLiteral("has no \"@\""))) << problem->text().toStdString();
    // The refused save puts the focus back on the field at fault, so the owner can correct it
    // straight away.
    EXPECT_TRUE(upi->hasFocus());
    // Without this the good ID would be added behind the refused text, as keyClicks types at the
    // cursor.
    upi->clear();
    QTest::keyClicks(upi, QStringLiteral("gupta.stores@okaxis"));
    QTest::keyClicks(payee, QStringLiteral("Gupta Stores"));
    click("save");
    ASSERT_TRUE(messageIs(QStringLiteral("✅ Profile details updated successfully!")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return screen->profileText(QStringLiteral("upi")) == QStringLiteral("UPI: gupta.stores@okaxis (Gupta Stores)");
    }));
}
