#include "app/my_app.h"
#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"
#include "core/navigation/navigation_provider.h"
#include "services/state_providers.h"
#include "shop/products/products_repository.h"
#include "shop/products/products_table_model.h"
#include "support/pdf_tools.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/home/home_screen.h"
#include "ui/products/products_screen.h"
#include "ui/products/products_table_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/messenger.h"
#include "ui/widgets/overlay_host.h"

#include "ui/widgets/app_dialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ProductsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seed({
            {"Toned Milk 1L", "0401", 60, 0, 5, 4},
            {"Bath Soap", "", 45.5, 10, 18, 5},
            {"Rice 5kg", "1006", 350, 2.5, 5, 40},
        });
        app = std::make_unique<MyApp>(*t.container);
        app->show();
        t.container->read(navigationProvider).setIndex(3);
        screen = qobject_cast<ProductsScreen *>(app->homeScreen()->page(3));
        ASSERT_NE(screen, nullptr);
        settle();
    }
    void TearDown() override { app.reset(); }

    struct Seed
    {
        const char *name;
        const char *hsn;
        double price, discount, gst;
        qint64 stock;
    };
    void seed(std::initializer_list<Seed> rows)
    {
        ProductsRepository repository(t.database, t.clock);
        for (const Seed &s : rows) {
            Product p;
            p.name = QString::fromUtf8(s.name);
            p.hsnCode = QString::fromUtf8(s.hsn);
            p.sellingPrice = s.price;
            p.discountPercentage = s.discount;
            p.gstPercentage = s.gst;
            p.stockQuantity = s.stock;
            repository.addProduct(p);
        }
        t.database.close();
    }
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !t.container->read(productsProvider).state().isLoading(); }));
    }
    QString cell(int row, int column) const { return screen->model()->index(row, column).data().toString(); }
    int rowOf(const QString &name) const
    {
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            if (cell(r, ProductsTableModel::Name) == name)
                return r;
        return -1;
    }
    // The product's row made current, then a key on the table, as the keyboard does it.
    void keyOnProduct(qint64 id, Qt::Key key)
    {
        for (int row = 0; row < screen->model()->rowCount(); ++row) {
            if (screen->model()->productAt(row).id == id) {
                screen->table()->setCurrentIndex(screen->model()->index(row, 0));
                break;
            }
        }
        QTest::keyClick(screen->table(), key);
    }
    QString badge(const QString &label) const
    {
        for (QWidget *w : screen->badgeRow()->findChildren<QWidget *>())
            if (w->property("badgeLabel").toString() == label)
                return w->findChild<QLabel *>(QStringLiteral("badgeValue"))->text();
        return {};
    }
    QString badgeIconColor(const QString &label) const
    {
        for (QWidget *w : screen->badgeRow()->findChildren<QWidget *>())
            if (w->property("badgeLabel").toString() == label)
                return w->findChild<QLabel *>(QStringLiteral("badgeIcon"))->property("iconColor").toString();
        return {};
    }
    QWidget *dialog() const { return app->overlays()->topPanel(); }
    QLineEdit *field(const char *label) const { return dialog()->findChild<QLineEdit *>(QString::fromUtf8(label)); }
    void click(const char *button) const
    {
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    TestPlatform t;
    std::unique_ptr<MyApp> app;
    ProductsScreen *screen = nullptr;
};

} // namespace

TEST_F(ProductsScreenTest, ShowsTheCatalogueWithItsForms)
{
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(screen->listView(), QStringLiteral("table"));
    ASSERT_EQ(screen->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, ProductsTableModel::Name), QStringLiteral("Rice 5kg"));

    const int milk = rowOf(QStringLiteral("Toned Milk 1L"));
    const int soap = rowOf(QStringLiteral("Bath Soap"));
    EXPECT_EQ(cell(milk, ProductsTableModel::Price), QStringLiteral("₹60.00"));
    EXPECT_EQ(cell(milk, ProductsTableModel::Tax), QStringLiteral("5%"));
    EXPECT_EQ(cell(milk, ProductsTableModel::Discount), QStringLiteral("—"));
    EXPECT_EQ(cell(milk, ProductsTableModel::InStock), QStringLiteral("4 Units"));
    EXPECT_TRUE(
        screen->model()->index(milk, ProductsTableModel::InStock).data(ProductsTableModel::LowStockRole).toBool());
    EXPECT_EQ(cell(soap, ProductsTableModel::HsnCode), QStringLiteral("—"));
    EXPECT_EQ(cell(soap, ProductsTableModel::Price), QStringLiteral("₹45.50"));
    EXPECT_EQ(cell(soap, ProductsTableModel::Discount), QStringLiteral("10% OFF"));
    EXPECT_FALSE(
        screen->model()->index(soap, ProductsTableModel::InStock).data(ProductsTableModel::LowStockRole).toBool());
    EXPECT_GE(screen->table()->rowHeight(0), 65);

    EXPECT_EQ(badge(QStringLiteral("Total Products")), QStringLiteral("3"));
    EXPECT_EQ(badge(QStringLiteral("Low Stock Items")), QStringLiteral("1"));
    EXPECT_EQ(badgeIconColor(QStringLiteral("Low Stock Items")), QStringLiteral("#d32f2f"));
}

// No words in a field of the form, or in the page's search, are cut short, in a large window or a
// small one.
TEST_F(ProductsScreenTest, TheFormsFieldsShowNoCutWords)
{
    for (const QSize size : {QSize(1920, 1080), QSize(1024, 600)}) {
        app->setFixedSize(size);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("newProduct")), Qt::LeftButton);
        ASSERT_EQ(app->overlays()->count(), 1);
        QCoreApplication::processEvents();
        QList<QLineEdit *> fields = dialog()->findChildren<QLineEdit *>();
        ASSERT_GE(fields.size(), 6);
        fields << screen->findChild<QLineEdit *>(QStringLiteral("productSearch"));
        // ... and the page's title is not cut for it.
        for (const QLabel *title : screen->findChildren<QLabel *>()) {
            if (title->text() == QStringLiteral("Inventory Management")) {
                EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << size.width();
            }
        }
        for (const QLineEdit *f : fields) {
            // The leading icon and the frame's padding take about 40 px.
            EXPECT_LE(f->fontMetrics().horizontalAdvance(f->placeholderText()) + 40, f->width())
                << size.width() << ": " << f->placeholderText().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
    }
}

// In a small window, a form that says four things are wrong keeps every field whole: the fields
// scroll under the title, and Save and Cancel stay in sight.
TEST_F(ProductsScreenTest, AFormWithManyReasonsScrollsInASmallWindow)
{
    app->setFixedSize(1024, 600);
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("newProduct")), Qt::LeftButton);
    ASSERT_EQ(app->overlays()->count(), 1);
    field("Selling Price (₹)")->insert(QStringLiteral("-5"));
    field("GST %")->insert(QStringLiteral("7"));
    field("Discount %")->clear();
    field("Discount %")->insert(QStringLiteral("150"));
    field("Opening Stock")->insert(QStringLiteral("-3"));
    click("save");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return dialog()->height() <= app->overlays()->area()->height()
            && dialog()->findChild<QLabel *>(QStringLiteral("stockProblem"))->isVisible();
    }));
    QCoreApplication::processEvents();
    for (const QLineEdit *f : dialog()->findChildren<QLineEdit *>())
        EXPECT_GE(f->height(), 40) << f->objectName().toStdString();
    for (const char *button : {"save", "cancel"}) {
        auto *b = dialog()->findChild<QPushButton *>(QString::fromLatin1(button));
        EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << button;
    }
    // Tab reaches the last field, which scrolls into sight.
    QLineEdit *stock = field("Opening Stock");
    field("Product Name")->setFocus();
    for (int tab = 0; tab < 12 && !stock->hasFocus(); ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(stock->hasFocus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stock->visibleRegion().boundingRect() == stock->rect(); }));
}

TEST_F(ProductsScreenTest, SearchMatchesNamesInAnyCaseAndKeepsTheBadges)
{
    QTest::keyClicks(screen->searchField(), QStringLiteral("MILK"));
    ASSERT_EQ(screen->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, ProductsTableModel::Name), QStringLiteral("Toned Milk 1L"));
    EXPECT_EQ(badge(QStringLiteral("Total Products")), QStringLiteral("3"));

    screen->searchField()->setText(QStringLiteral("0401"));
    EXPECT_EQ(screen->listView(), QStringLiteral("empty"));

    // The search survives page switches and reloads.
    screen->searchField()->setText(QStringLiteral("soap"));
    t.container->read(navigationProvider).setIndex(1);
    t.container->read(navigationProvider).setIndex(3);
    t.container->read(productsProvider).loadProducts();
    settle();
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("soap"));
    ASSERT_EQ(screen->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, ProductsTableModel::Name), QStringLiteral("Bath Soap"));
}

// Numbers are taken as people type them, and the impossible is refused with its reason under
// the field and on Save, nothing saved.
TEST_F(ProductsScreenTest, TheFormTakesTypedNumbersAndRefusesTheImpossible)
{
    const struct
    {
        const char *price, *gst, *discount, *stock;
        const char *problemField; // empty: saved
        const char *problem;
        double savedPrice, savedGst, savedDiscount;
        qint64 savedStock;
    } cases[] = {
        {"1,299", "18%", "", "24", "", "", 1299, 18, 0, 24},
        {"₹1,299.50", " 5 % ", "12.5%", "", "", "", 1299.5, 5, 12.5, 0},
        {"Rs. 1,29,900", "0.25", "100", "0", "", "", 129900, 0.25, 100, 0},
        {"-50", "18", "0", "1", "price", "A price cannot be below zero.", 0, 0, 0, 0},
        {"abc", "18", "0", "1", "price", "\"abc\" is not a number.", 0, 0, 0, 0},
        {"1e308", "18", "0", "1", "price", "\"1e308\" is not a number.", 0, 0, 0, 0},
        {"99999999999", "18", "0", "1", "price", "A price can be at most ₹10,00,00,000.00.", 0, 0, 0, 0},
        {"12.345", "18", "0", "1", "price", "A price is in rupees and paise: two decimals at most.", 0, 0, 0, 0},
        {"10", "-18", "0", "1", "gst",
         "GST is charged at 0, 0.1, 0.25, 1.5, 3, 5, 12, 18, 28 or 40 %: -18 % is not a GST rate.", 0, 0, 0, 0},
        {"10", "500", "0", "1", "gst",
         "GST is charged at 0, 0.1, 0.25, 1.5, 3, 5, 12, 18, 28 or 40 %: 500 % is not a GST rate.", 0, 0, 0, 0},
        {"10", "18", "150%", "1", "discount", "A discount is from 0 to 100 %.", 0, 0, 0, 0},
        {"10", "18", "0", "-3", "stock", "Stock cannot be below zero.", 0, 0, 0, 0},
        {"10", "18", "0", "12.5", "stock", "Quantities in pcs are whole: 12.5 is not.", 0, 0, 0, 0},
    };
    int saved = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price + std::string(" / ") + c.gst + " / " + c.discount + " / " + c.stock);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("newProduct")), Qt::LeftButton);
        ASSERT_EQ(app->overlays()->count(), 1);
        QTest::keyClicks(field("Product Name"), QStringLiteral("Ghee 500ml"));
        // Typed as a paste or an input method gives it (the rupee sign has no key).
        field("Selling Price (₹)")->insert(QString::fromUtf8(c.price));
        field("GST %")->insert(QString::fromUtf8(c.gst));
        field("Discount %")->clear();
        field("Discount %")->insert(QString::fromUtf8(c.discount));
        field("Opening Stock")->insert(QString::fromUtf8(c.stock));
        const QString problemField = QString::fromLatin1(c.problemField);
        if (!problemField.isEmpty()) {
            // Said under the field as it is typed, and again on Save; nothing is saved.
            auto *under = dialog()->findChild<QLabel *>(problemField + QStringLiteral("Problem"));
            ASSERT_NE(under, nullptr);
            EXPECT_TRUE(under->isVisible());
            EXPECT_EQ(under->text(), QString::fromUtf8(c.problem));
            click("save");
            EXPECT_EQ(app->overlays()->count(), 1);
            EXPECT_EQ(dialog()->findChild<QLabel *>(QStringLiteral("formProblem"))->text(),
                      QString::fromUtf8(c.problem));
            click("cancel");
            ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));
            continue;
        }
        click("save");
        EXPECT_EQ(app->overlays()->count(), 0);
        ++saved;
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == saved; }));
        settle();
        const Product stored = screen->model()->productAt(0);
        EXPECT_EQ(stored.sellingPrice, c.savedPrice);
        EXPECT_EQ(stored.gstPercentage, c.savedGst);
        EXPECT_EQ(stored.discountPercentage, c.savedDiscount);
        EXPECT_EQ(stored.stockQuantity, c.savedStock);
    }
    EXPECT_EQ(screen->model()->rowCount(), 6);
}

// The form says what is wrong and keeps what was typed: a missing name or price, a product
// code whose check digit is wrong, or a barcode that another product has. A product keeps its own barcode through an
// edit.
TEST_F(ProductsScreenTest, TheFormSaysWhatIsWrongAndKeepsWhatWasTyped)
{
    const auto problem = [this] {
        auto *label = dialog()->findChild<QLabel *>(QStringLiteral("formProblem"));
        return label && label->isVisible() ? label->text() : QString();
    };
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("newProduct")), Qt::LeftButton);
    click("save");
    EXPECT_EQ(problem(), QStringLiteral("Enter the product's name."));
    QTest::keyClicks(field("Product Name"), QStringLiteral("Lux Soap"));
    click("save");
    EXPECT_EQ(problem(), QStringLiteral("Enter the selling price."));
    QTest::keyClicks(field("Selling Price (₹)"), QStringLiteral("38"));
    // An HSN code is 4, 6 or 8 digits; spaces typed between them are dropped.
    QTest::keyClicks(field("HSN Code (Optional)"), QStringLiteral("34011"));
    click("save");
    EXPECT_EQ(problem(), QStringLiteral("An HSN code is 4, 6 or 8 digits: \"34011\" is not one."));
    EXPECT_EQ(QApplication::focusWidget(), field("HSN Code (Optional)"));
    field("HSN Code (Optional)")->setText(QStringLiteral("3401 11"));
    // A product code with a wrong check digit is a misread or a typing slip.
    QTest::keyClicks(field("Barcode (Optional)"), QStringLiteral("8901030865278"));
    click("save");
    EXPECT_EQ(problem(),
              QStringLiteral("The barcode 8901030865278 is not a valid EAN-13: its last digit should be 5. "
                             "Check the digits."));
    // A scanner's Enter in the barcode field moves on; it does not save the form.
    field("Barcode (Optional)")->clear();
    QTest::keyClicks(field("Barcode (Optional)"), QStringLiteral("8901030865275"));
    QTest::keyClick(field("Barcode (Optional)"), Qt::Key_Return);
    EXPECT_EQ(app->overlays()->count(), 1);
    EXPECT_NE(QApplication::focusWidget(), field("Barcode (Optional)"));
    click("save");
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 4; }));
    settle();
    EXPECT_EQ(screen->model()->productAt(0).barcode, QStringLiteral("8901030865275"));
    EXPECT_EQ(screen->model()->productAt(0).hsnCode, QStringLiteral("340111"));

    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("newProduct")), Qt::LeftButton);
    field("Product Name")->setText(QString::fromUtf8("लक्स साबुन"));
    QTest::keyClicks(field("Selling Price (₹)"), QStringLiteral("40"));
    QTest::keyClicks(field("Barcode (Optional)"), QStringLiteral("8901030865275 "));
    click("save");
    EXPECT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(problem(), QStringLiteral("The barcode 8901030865275 already belongs to \"Lux Soap\"."));
    EXPECT_EQ(field("Product Name")->text(), QString::fromUtf8("लक्स साबुन"));
    EXPECT_EQ(QApplication::focusWidget(), field("Barcode (Optional)"));
    click("cancel");

    keyOnProduct(*screen->model()->productAt(0).id, Qt::Key_Return);
    ASSERT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(field("Barcode (Optional)")->text(), QStringLiteral("8901030865275"));
    field("Selling Price (₹)")->setText(QStringLiteral("39"));
    click("save");
    EXPECT_EQ(app->overlays()->count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0, ProductsTableModel::Price) == QStringLiteral("₹39.00"); }));
}

TEST_F(ProductsScreenTest, EditingKeepsTheIdThroughTheRowButton)
{
    const int rice = rowOf(QStringLiteral("Rice 5kg"));
    const qint64 id = screen->model()->productAt(rice).id.value();
    const QRect cellRect = screen->table()->visualRect(screen->model()->index(rice, ProductsTableModel::Actions));
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                      ProductsTableDelegate::editButtonRect(cellRect).center());
    ASSERT_EQ(app->overlays()->count(), 1);
    // As the owner would type them.
    EXPECT_EQ(field("Selling Price (₹)")->text(), QStringLiteral("350"));
    EXPECT_EQ(field("GST %")->text(), QStringLiteral("5"));
    EXPECT_EQ(field("Discount %")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(field("Stock")->text(), QStringLiteral("40"));
    field("Selling Price (₹)")->setText(QStringLiteral("375.25"));
    click("save");

    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0, ProductsTableModel::Price) == QStringLiteral("₹375.25"); }));
    EXPECT_EQ(screen->model()->productAt(0).id, id);
    EXPECT_EQ(screen->model()->rowCount(), 3);
}

TEST_F(ProductsScreenTest, FailedDeleteSaysWhyAndKeepsTheRow)
{
    const int milk = rowOf(QStringLiteral("Toned Milk 1L"));
    const qint64 id = screen->model()->productAt(milk).id.value();
    auto sold = t.databaseThread->submit([&] { addInvoiceLine(t.database, id); });
    ASSERT_TRUE(waitFor(sold));

    keyOnProduct(id, Qt::Key_Delete);
    ASSERT_EQ(app->overlays()->count(), 1);
    click("confirmDelete");
    EXPECT_EQ(app->overlays()->count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->messenger()->currentText().isEmpty(); }));
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("cannot be deleted")));
    EXPECT_EQ(screen->model()->rowCount(), 3);

    // A product on no invoice goes, after the confirmation.
    const qint64 soap = screen->model()->productAt(rowOf(QStringLiteral("Bath Soap"))).id.value();
    keyOnProduct(soap, Qt::Key_Delete);
    click("cancel");
    EXPECT_EQ(screen->model()->rowCount(), 3);
    keyOnProduct(soap, Qt::Key_Delete);
    click("confirmDelete");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->model()->rowCount() == 2 && rowOf(QStringLiteral("Bath Soap")) < 0; }));
}

TEST_F(ProductsScreenTest, APageClosedWhileItsSaveIsQueuedDropsTheOutcome)
{
    const qint64 id = screen->model()->productAt(rowOf(QStringLiteral("Toned Milk 1L"))).id.value();
    auto sold = t.databaseThread->submit([&] { addInvoiceLine(t.database, id); });
    ASSERT_TRUE(waitFor(sold));
    QFuture<qint64> deleted;
    {
        DatabaseGate gate(*t.databaseThread);
        keyOnProduct(id, Qt::Key_Delete);
        click("confirmDelete");
        deleted = t.databaseThread->submit([] { return qint64(0); });
        app.reset(); // the window, its page and its message area go while the delete waits
        screen = nullptr;
    }
    ASSERT_TRUE(waitFor(deleted));
    QCoreApplication::processEvents(); // the failed delete comes back to nobody
    EXPECT_TRUE(t.container->read(productsProvider).state().hasData());
}

TEST_F(ProductsScreenTest, AwkwardProductsArePaintedInOrdinaryRows)
{
    auto added = t.databaseThread->submit([&] {
        for (const QString &name : {QString(10000, QLatin1Char('x')), QStringLiteral("Chai ☕ 🍵 \"Masala\""),
                                    QStringLiteral("दूध (टोंड) १ लीटर")}) {
            Product p;
            p.name = name;
            p.hsnCode = QStringLiteral("'; DROP TABLE products; --");
            // A price below zero is refused now; a file from an older version may hold one.
            p.sellingPrice = -12.5;
            p.stockQuantity = -3;
            t.database.connection().insert(QStringLiteral("products"), p.toMap(t.clock.now()));
        }
    });
    ASSERT_TRUE(waitFor(added));
    t.container->read(productsProvider).loadProducts();
    settle();
    ASSERT_EQ(screen->model()->rowCount(), 6);
    EXPECT_EQ(cell(0, ProductsTableModel::Price), QStringLiteral("-₹12.50"));
    EXPECT_EQ(cell(0, ProductsTableModel::InStock), QStringLiteral("Out of stock (-3)"));
    EXPECT_EQ(cell(2, ProductsTableModel::Name).size(), 10000);
    EXPECT_EQ(badge(QStringLiteral("Low Stock Items")), QStringLiteral("4"));
    // Painting every cell, with hover, must neither crash nor grow the rows.
    screen->table()->resize(1100, 600);
    const QImage image = screen->table()->viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(screen->table()->rowHeight(row), 65);
}

// At 1024x600 and in a full window, a stock chip shows whole, "Out of stock (-3)" too: its
// column is wide enough for the chip and the chip for its text.
TEST_F(ProductsScreenTest, StockChipsAreNeverCut)
{
    auto added = t.databaseThread->submit([&] {
        Product p;
        p.name = QStringLiteral("Amul Butter 500g");
        p.sellingPrice = 285;
        p.stockQuantity = -3; // sold beyond its stock
        t.database.connection().insert(QStringLiteral("products"), p.toMap(t.clock.now()));
    });
    ASSERT_TRUE(waitFor(added));
    t.container->read(productsProvider).loadProducts();
    settle();
    const int butter = rowOf(QStringLiteral("Amul Butter 500g"));
    ASSERT_EQ(cell(butter, ProductsTableModel::InStock), QStringLiteral("Out of stock (-3)"));
    const QFontMetrics chip(AppTheme::font(9, QFont::DemiBold));
    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
        app->setFixedSize(size);
        QCoreApplication::processEvents();
        const int column = screen->table()->columnWidth(ProductsTableModel::InStock);
        for (int row = 0; row < screen->model()->rowCount(); ++row) {
            // The chip's text, its margins inside the chip, and the cell's padding.
            EXPECT_GE(column, chip.horizontalAdvance(cell(row, ProductsTableModel::InStock)) + 20 + 2 * 16)
                << size.width() << " " << cell(row, ProductsTableModel::InStock).toStdString();
        }
        // Every column, the actions too, stays in view.
        EXPECT_LE(screen->table()->horizontalHeader()->length(), screen->table()->viewport()->width()) << size.width();
    }
}

TEST_F(ProductsScreenTest, NoLowStockShowsZeroInGreenAndErrorsHideTheBadges)
{
    auto restock = t.databaseThread->submit(
        [&] { t.database.database().exec(QStringLiteral("UPDATE products SET stock_quantity = 5")); });
    ASSERT_TRUE(waitFor(restock));
    t.container->read(productsProvider).loadProducts();
    settle();
    EXPECT_EQ(badge(QStringLiteral("Low Stock Items")), QStringLiteral("0"));
    EXPECT_EQ(badgeIconColor(QStringLiteral("Low Stock Items")), QStringLiteral("#2e7d32"));

    auto broken = t.databaseThread->submit(
        [&] { t.database.database().exec(QStringLiteral("UPDATE products SET stock_quantity = 'many'")); });
    ASSERT_TRUE(waitFor(broken));
    t.container->read(productsProvider).loadProducts();
    settle();
    EXPECT_EQ(screen->listView(), QStringLiteral("error"));
    ASSERT_NE(screen->errorLabel(), nullptr);
    EXPECT_FALSE(screen->errorLabel()->text().isEmpty());
    EXPECT_FALSE(screen->badgeRow()->isVisible());
}

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *target = focused();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

} // namespace

// The form's Tab order reads as the form does, a scanner's Enter in the barcode field goes on
// to the price (the next keys typed are the price, not more of the code), and a code with a
// wrong check digit is said as the field is left.
TEST_F(ProductsScreenTest, TheBarcodeFieldsTabAndEnterGoOnToThePrice)
{
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(app->overlays()->count(), 1);
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        order << (focused()->objectName().isEmpty() ? QString::fromLatin1(focused()->metaObject()->className())
                                                    : focused()->objectName());
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("Product Name"), QStringLiteral("HSN Code (Optional)"),
                           QStringLiteral("Barcode (Optional)"), QStringLiteral("shopCode"),
                           QStringLiteral("Selling Price (₹)")}));

    field("Barcode (Optional)")->setFocus();
    QTest::keyClicks(focused(), QStringLiteral("8901262000147"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), field("Selling Price (₹)"));
    QTest::keyClicks(focused(), QStringLiteral("285"));
    EXPECT_EQ(field("Barcode (Optional)")->text(), QStringLiteral("8901262000147"));
    EXPECT_EQ(field("Selling Price (₹)")->text(), QStringLiteral("285"));

    field("Barcode (Optional)")->setFocus();
    field("Barcode (Optional)")->setText(QStringLiteral("8901262000148"));
    press(Qt::Key_Tab);
    auto *problem = dialog()->findChild<QLabel *>(QStringLiteral("formProblem"));
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("its last digit should be 7")))
        << problem->text().toStdString();
}

TEST_F(ProductsScreenTest, DialogsHoldTheKeyboardAndGiveItBack)
{
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    screen->table()->setFocus();
    ASSERT_EQ(focused(), screen->table());

    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(focused(), field("Product Name")); // the first field
    for (int i = 0; i < 20; ++i) {
        press(i < 10 ? Qt::Key_Tab : Qt::Key_Backtab, i < 10 ? Qt::KeyboardModifiers() : Qt::ShiftModifier);
        EXPECT_TRUE(dialog()->isAncestorOf(focused())) << i;
    }
    // Typing never reaches the hidden search field, and Space on a hidden button opens nothing.
    EXPECT_TRUE(screen->findChild<QLineEdit *>(QStringLiteral("productSearch"))->text().isEmpty());
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(app->overlays()->count(), 1);

    // Escape cancels and the keyboard goes back where it was.
    press(Qt::Key_Escape);
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_EQ(focused(), screen->table());

    // Enter in a field saves; a name of blanks is refused like an empty one.
    press(Qt::Key_N, Qt::ControlModifier);
    QTest::keyClicks(field("Product Name"), QStringLiteral("   "));
    QTest::keyClicks(field("Selling Price (₹)"), QStringLiteral("10"));
    QTest::keyClick(field("Selling Price (₹)"), Qt::Key_Return);
    EXPECT_EQ(app->overlays()->count(), 1);
    field("Product Name")->setText(QStringLiteral("Chalk"));
    QTest::keyClick(field("Selling Price (₹)"), Qt::Key_Return);
    EXPECT_EQ(app->overlays()->count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(QStringLiteral("Chalk")) >= 0; }));

    // A confirmation opens on its safe choice; Escape leaves the product.
    keyOnProduct(screen->model()->productAt(0).id.value(), Qt::Key_Delete);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("cancel"));
    EXPECT_EQ(dialog()->findChild<QLabel *>(QStringLiteral("safeChoiceHint"))->text(),
              QStringLiteral("Cancel is chosen, so Enter changes nothing. Tab to “Yes, Delete” to go ahead."));
    press(Qt::Key_Escape);
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_EQ(screen->model()->rowCount(), 4);
}

TEST_F(ProductsScreenTest, TheStockPageWorksWithoutAMouse)
{
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    screen->table()->setFocus();
    press(Qt::Key_Down);
    ASSERT_TRUE(screen->table()->currentIndex().isValid());
    press(Qt::Key_End);
    EXPECT_EQ(screen->table()->currentIndex().row(), 2);
    press(Qt::Key_Home);
    EXPECT_EQ(screen->table()->currentIndex().row(), 0);

    press(Qt::Key_Return);
    ASSERT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(field("Product Name")->text(), cell(0, ProductsTableModel::Name));
    press(Qt::Key_Escape);
    press(Qt::Key_Delete);
    ASSERT_EQ(app->overlays()->count(), 1);
    EXPECT_EQ(qobject_cast<AppDialog *>(dialog())->title(),
              QStringLiteral("Delete ") + cell(0, ProductsTableModel::Name) + QLatin1Char('?'));
    press(Qt::Key_Escape);

    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("productSearch"));
    screen->table()->setFocus();
    press(Qt::Key_Slash);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("productSearch"));
    EXPECT_TRUE(screen->findChild<QLineEdit *>(QStringLiteral("productSearch"))->text().isEmpty());

    press(Qt::Key_F5);
    EXPECT_EQ(screen->listView(), QStringLiteral("loading"));
    settle();

    // Ctrl+1 to Ctrl+6 choose the pages, but not while a dialog is open.
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(t.container->read(navigationProvider).index(), 1);
    press(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(t.container->read(navigationProvider).index(), 3);
    screen->table()->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(t.container->read(navigationProvider).index(), 3);
    EXPECT_TRUE(app->homeScreen()->destination(1)->toolTip().contains(QStringLiteral("Ctrl+2")));
}

TEST_F(ProductsScreenTest, TheListKeepsItsPlaceAfterAnEdit)
{
    auto seeded = t.databaseThread->submit([&] {
        SqlConnection &db = t.database.database();
        db.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 5000; ++i)
            db.execute(QStringLiteral("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, "
                                      "stock_quantity, created_at) VALUES (?, 0.0, 10.0, 5.0, 9, 'x')"),
                       {QStringLiteral("Bulk %1").arg(i)});
        db.exec(QStringLiteral("COMMIT"));
    });
    ASSERT_TRUE(waitFor(seeded));
    t.container->read(productsProvider).loadProducts();
    settle();
    QTableView *table = screen->table();
    const QModelIndex target = screen->model()->index(2000, 0);
    table->setCurrentIndex(target);
    table->scrollTo(target, QAbstractItemView::PositionAtCenter);
    const int scroll = table->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    const qint64 id = screen->model()->productAt(2000).id.value();

    QTest::keyClick(table, Qt::Key_Return); // edits the current product
    field("Selling Price (₹)")->setText(QStringLiteral("11"));
    click("save");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !t.container->read(productsProvider).state().isLoading()
            && screen->model()->productAt(2000).sellingPrice == 11.0;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->verticalScrollBar()->value() == scroll; }))
        << table->verticalScrollBar()->value() << " against " << scroll;
    EXPECT_EQ(screen->model()->productAt(table->currentIndex().row()).id, id);
}

TEST(WindowGeometry, FitsTheWorkAreaWithTheTitleBarOnScreen)
{
    const struct
    {
        QRect workArea;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), QRect(320, 160, 1280, 720)},
        // 1920 x 1080 at 150 %: 1280 x 720 logical, less a 40-pixel taskbar.
        {QRect(0, 0, 1280, 680), QRect(0, 0, 1280, 680)},
        {QRect(100, 50, 1024, 600), QRect(100, 50, 1024, 600)},
        {QRect(1920, 0, 1366, 728), QRect(1963, 4, 1280, 720)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MyApp::fittedGeometry(c.workArea, MyApp::kWindowSize), c.expected) << c.workArea.width();
}

// Loose goods get the shop's own codes, one after another, and the products shown that have a
// code print as shelf labels on the paper chosen.
TEST_F(ProductsScreenTest, ShopCodesAndShelfLabels)
{
    for (const char *name : {"Loose Rice", "Loose Dal"}) {
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("newProduct")), Qt::LeftButton);
        field("Product Name")->setText(QString::fromLatin1(name));
        field("Selling Price (₹)")->setText(QStringLiteral("60"));
        click("shopCode");
        click("save");
        ASSERT_EQ(app->overlays()->count(), 0) << name;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const ProductsState &state = t.container->read(productsProvider).state();
            return state.hasData() && std::any_of(state.products.begin(), state.products.end(), [&](const Product &p) {
                       return p.name == QString::fromLatin1(name);
                   });
        }));
    }
    QStringList codes;
    for (const Product &p : t.container->read(productsProvider).state().products)
        if (!p.barcode.isEmpty())
            codes << p.barcode;
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("2000000000015"), QStringLiteral("2000000000022")}));

    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("printLabels")), Qt::LeftButton);
    ASSERT_EQ(app->overlays()->count(), 1);
    EXPECT_TRUE(dialog()
                    ->findChild<QLabel *>(QStringLiteral("labelsAbout"))
                    ->text()
                    .contains(QStringLiteral("the 2 "
                                             "products")));
    click("labelsA4");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->messenger()->currentText() == QStringLiteral("✅ Labels for 2 products sent to the printer.");
    })) << app->messenger()->currentText().toStdString();
    ASSERT_EQ(t.printer.jobs.size(), 1u);
    EXPECT_EQ(t.printer.jobs[0].format->name, QStringLiteral("A4"));
    const QString text = readPdf(t.printer.jobs[0].bytes).text;
    EXPECT_TRUE(text.contains(QStringLiteral("Loose Rice")) && text.contains(QStringLiteral("Loose Dal")));
}

// A weighed bag's label from the Stock page by the keyboard: Ctrl+L on the selected product,
// the bag's weight typed as people do, its price and code shown before it prints; a product
// counted whole is told it cannot have one.
TEST_F(ProductsScreenTest, AWeighedBagsLabelIsPrintedFromTheSelectedProduct)
{
    ASSERT_TRUE(waitFor(t.databaseThread->submit([&] {
        Product rice;
        rice.name = QStringLiteral("Loose Rice");
        rice.unit = QStringLiteral("kg");
        rice.scaleCode = QStringLiteral("00042");
        rice.sellingPrice = 46;
        rice.stockQuantity = 50;
        ProductsRepository(t.database, t.clock).addProduct(rice);
    })));
    t.container->read(productsProvider).loadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(QStringLiteral("Loose Rice")) >= 0; }));

    screen->table()->setCurrentIndex(screen->model()->index(rowOf(QStringLiteral("Bath Soap")), 0));
    QTest::keyClick(screen->table(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_TRUE(app->messenger()->currentText().contains(QStringLiteral("Bath Soap is sold in pcs")))
        << app->messenger()->currentText().toStdString();

    screen->table()->setCurrentIndex(screen->model()->index(rowOf(QStringLiteral("Loose Rice")), 0));
    QTest::keyClick(screen->table(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(app->overlays()->count(), 1);
    QLineEdit *weight = dialog()->findChild<QLineEdit *>(QStringLiteral("bagQuantity"));
    ASSERT_TRUE(weight->hasFocus());
    auto *shown = dialog()->findChild<QLabel *>(QStringLiteral("bagShown"));
    QTest::keyClicks(weight, QStringLiteral("1.2.5"));
    EXPECT_FALSE(shown->text().isEmpty());
    QTest::keyClick(weight, Qt::Key_Return);
    EXPECT_EQ(app->overlays()->count(), 1); // nothing prints for what is not a weight
    weight->selectAll();
    QTest::keyClicks(weight, QStringLiteral("750g"));
    EXPECT_EQ(shown->text(), QStringLiteral("₹34.50 for 0.750 kg  ·  code 2100042007505"));
    QTest::keyClick(weight, Qt::Key_Return); // the 58 mm roll
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.printer.jobs.size() == 1; }));
    EXPECT_EQ(app->overlays()->count(), 0);
    EXPECT_EQ(t.printer.jobs[0].format->name, QStringLiteral("58mm"));
    const QString text = readPdf(t.printer.jobs[0].bytes).text.simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Net 0.750 kg")) && text.contains(QStringLiteral("₹34.50")))
        << text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app->messenger()->currentText()
            == QStringLiteral("✅ The label for 0.750 kg of Loose Rice sent to the printer.");
    })) << app->messenger()->currentText().toStdString();
}

// A scan on the Stock page finds its product, whatever row was selected and whatever the
// search showed; an unknown code offers to add a product with it.
TEST_F(ProductsScreenTest, AScanFindsItsProductOrOffersToAddIt)
{
    Product rice = screen->model()->productAt(rowOf(QStringLiteral("Rice 5kg")));
    rice.barcode = QStringLiteral("8901262000147");
    ASSERT_TRUE(waitFor(t.container->read(productsProvider).updateProduct(rice)));
    settle();
    const auto scan = [&](const char *code) {
        QTest::keyClicks(screen->table(), QString::fromLatin1(code));
        QTest::keyClick(screen->table(), Qt::Key_Return);
    };
    const auto current = [&] { return screen->model()->productAt(screen->table()->currentIndex().row()).name; };

    screen->table()->setCurrentIndex(screen->model()->index(rowOf(QStringLiteral("Toned Milk 1L")), 0));
    scan("8901262000147");
    EXPECT_EQ(app->overlays()->count(), 0) << "the selected row was not opened";
    EXPECT_EQ(current(), QStringLiteral("Rice 5kg"));

    QTest::keyClicks(screen->searchField(), QStringLiteral("Soap"));
    screen->table()->setFocus();
    screen->table()->setCurrentIndex(screen->model()->index(0, 0));
    scan("8901262000147");
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_EQ(current(), QStringLiteral("Rice 5kg"));

    // Enter alone still opens the selected row.
    QTest::keyClick(screen->table(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    ASSERT_NE(field("Barcode (Optional)"), nullptr);
    EXPECT_EQ(field("Barcode (Optional)")->text(), QStringLiteral("8901262000147"));
    app->overlays()->dismiss(dialog());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 0; }));

    screen->table()->setFocus();
    scan("8901234567894");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    EXPECT_EQ(dialog()->objectName(), QStringLiteral("unknownCodeDialog"));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("addScanned"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1 && field("Barcode (Optional)"); }));
    EXPECT_EQ(field("Barcode (Optional)")->text(), QStringLiteral("8901234567894"));
    EXPECT_EQ(field("Barcode (Optional)")->text().size(), 13);
}

// A product saved with the mouse leaves the Stock page's keys working: focus on the table, not
// on the rail where the last click was.
TEST_F(ProductsScreenTest, AfterASaveFocusIsOnTheTable)
{
    app->homeScreen()->destination(3)->setFocus();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("newProduct")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlays()->count() == 1; }));
    QTest::keyClicks(field("Product Name"), QStringLiteral("Lux Soap"));
    QTest::keyClicks(field("Selling Price (₹)"), QStringLiteral("38"));
    QTest::keyClicks(field("GST %"), QStringLiteral("18"));
    QTest::keyClicks(field("Opening Stock"), QStringLiteral("12"));
    click("save");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->overlays()->count() == 0 && rowOf(QStringLiteral("Lux Soap")) >= 0; }));
    EXPECT_EQ(QApplication::focusWidget(), screen->table());
}
