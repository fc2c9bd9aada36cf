#include "core/database/database_helper.h"

#include "core/platform/replace_file.h"

#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"

#include "core/database/sql_connection.h"
#include "core/database/sql_error.h"
#include "core/database/sql_transaction.h"
#include "core/platform/app_paths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

namespace {

// What each upgrade added: a column, or a whole table when the column is empty. _onUpgrade
// makes these, and schemaOf leaves them out of older versions.
struct Addition
{
    int version;
    const char *table;
    const char *column;
};
const Addition kAdditions[] = {
    {2, "invoices", "customer_name"},
    {2, "invoices", "customer_phone"},
    {3, "shop_profile", ""},
    {4, "products", "barcode"},
    {4, "invoice_items", "product_name"},
    {4, "invoice_items", "hsn_code"},
    {4, "invoice_items", "gst_percentage"},
    {5, "products", "unit"},
    {5, "products", "mrp"},
    {5, "products", "scale_code"},
    {5, "invoice_items", "unit"},
    {5, "invoice_items", "mrp"},
    {6, "invoice_items", "amount"},
    {7, "shop_profile", "turnover_above_5cr"},
    {8, "customers", "state"},
    {8, "invoices", "customer_gstin"},
    {8, "invoices", "customer_address"},
    {8, "invoices", "customer_state"},
    {8, "invoices", "place_of_supply"},
    {8, "invoices", "igst"},
    {8, "invoices", "bill_of_supply"},
    {8, "invoice_items", "igst"},
    {8, "shop_profile", "composition"},
    {9, "credit_notes", ""},
    {9, "credit_note_items", ""},
    {10, "payments", ""},
    {10, "shop_profile", "upi_id"},
    {10, "shop_profile", "upi_name"},
    {11, "days", ""},
    {11, "cash_movements", ""},
    {11, "invoices", "day_id"},
    {11, "credit_notes", "day_id"},
    {12, "customers", "credit_limit"},
    {12, "customers", "opening_balance"},
    {12, "receipts", ""},
    {13, "shop_profile", "round_to_rupee"},
};

// A barcode names one product; products without one are many.
const QString kCreateBarcodeIndex = QStringLiteral(
    "CREATE UNIQUE INDEX products_barcode ON products (barcode) WHERE barcode IS NOT NULL AND barcode <> ''");
// A weighing scale's item code names one product.
const QString kCreateScaleCodeIndex = QStringLiteral("CREATE UNIQUE INDEX products_scale_code ON products (scale_code) "
                                                     "WHERE scale_code IS NOT NULL AND scale_code <> ''");
// A day's or a month's invoices are a range of created_at.
const QString kCreateCreatedAtIndex = QStringLiteral("CREATE INDEX invoices_created_at ON invoices (created_at)");
// An invoice's lines are found without reading every line.
const QString kCreateLinesIndex = QStringLiteral("CREATE INDEX invoice_items_invoice ON invoice_items (invoice_id)");
// A series' last number is read at each sale. Not unique: older files may hold a number twice.
const QString kCreateNumberIndex = QStringLiteral("CREATE INDEX invoices_number ON invoices (invoice_number)");

// Whether the shop's turnover last year was above five crore rupees: its HSN codes then have
// six digits at least. 0 or 1.
const QString kAddTurnover =
    QStringLiteral("ALTER TABLE shop_profile ADD COLUMN turnover_above_5cr INTEGER NOT NULL DEFAULT 0");
// The buyer as the invoice printed them, where the place of supply was, the IGST charged
// when it was in another state, and whether the shop sold under the composition scheme (a
// bill of supply, without tax). A line's IGST is NULL when it paid CGST and SGST.
const QString kAddBuyerAndPlace[] = {
    QStringLiteral("ALTER TABLE customers ADD COLUMN state TEXT"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN customer_gstin TEXT"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN customer_address TEXT"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN customer_state TEXT"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN place_of_supply TEXT"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN igst REAL NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN bill_of_supply INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE invoice_items ADD COLUMN igst REAL"),
    QStringLiteral("ALTER TABLE shop_profile ADD COLUMN composition INTEGER NOT NULL DEFAULT 0"),
};
// Goods taken back against an invoice: the credit note, in its own series, and each line's
// returned quantity with its share of the invoice line's money (the line's product, rate and
// unit are the invoice line's). A note's number is one note.
const QString kCreateCreditNotes[] = {
    QStringLiteral("CREATE TABLE credit_notes ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "note_number TEXT NOT NULL, "
                   "invoice_id INTEGER NOT NULL, "
                   "refund_mode TEXT NOT NULL, "
                   "reason TEXT, "
                   "taxable REAL NOT NULL, "
                   "cgst REAL NOT NULL, "
                   "sgst REAL NOT NULL, "
                   "igst REAL NOT NULL, "
                   "total REAL NOT NULL, "
                   "created_at TEXT NOT NULL, "
                   "FOREIGN KEY (invoice_id) REFERENCES invoices (id))"),
    QStringLiteral("CREATE TABLE credit_note_items ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "credit_note_id INTEGER NOT NULL, "
                   "invoice_item_id INTEGER NOT NULL, "
                   "product_id INTEGER NOT NULL, "
                   "quantity REAL NOT NULL, "
                   "taxable REAL NOT NULL, "
                   "cgst REAL NOT NULL, "
                   "sgst REAL NOT NULL, "
                   "igst REAL NOT NULL, "
                   "total REAL NOT NULL, "
                   "FOREIGN KEY (credit_note_id) REFERENCES credit_notes (id) ON DELETE CASCADE, "
                   "FOREIGN KEY (invoice_item_id) REFERENCES invoice_items (id))"),
    QStringLiteral("CREATE UNIQUE INDEX credit_notes_number ON credit_notes (note_number)"),
    QStringLiteral("CREATE INDEX credit_notes_invoice ON credit_notes (invoice_id)"),
    QStringLiteral("CREATE INDEX credit_notes_created_at ON credit_notes (created_at)"),
    QStringLiteral("CREATE INDEX credit_note_items_line ON credit_note_items (invoice_item_id)"),
};
// How each bill was paid: one row for each part, in its mode, with the cash handed over for a
// cash part when the cashier typed it. Bills made before version 10 have none. And where a UPI
// payment goes.
const QString kCreatePayments[] = {
    QStringLiteral("CREATE TABLE payments ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "invoice_id INTEGER NOT NULL, "
                   "mode TEXT NOT NULL, "
                   "amount REAL NOT NULL, "
                   "tendered REAL, "
                   "FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE)"),
    QStringLiteral("CREATE INDEX payments_invoice ON payments (invoice_id)"),
    // The bills paid in parts, found for the figures by mode without reading every bill.
    QStringLiteral("CREATE INDEX invoices_split ON invoices (created_at) WHERE payment_mode = 'Split'"),
    // The shop's UPI ID and the payee name its QR codes carry; none: no code.
    QStringLiteral("ALTER TABLE shop_profile ADD COLUMN upi_id TEXT"),
    QStringLiteral("ALTER TABLE shop_profile ADD COLUMN upi_name TEXT"),
};
// Each counter's days, from the opening float to the count at the close, and the cash put in or
// taken out between; each bill and credit note belongs to the day of the counter that made it.
// Bills made before version 11 belong to none. A counter has at most one day open.
const QString kCreateDays[] = {
    QStringLiteral("CREATE TABLE days ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "counter TEXT NOT NULL, "
                   "opened_at TEXT NOT NULL, "
                   "opening_float REAL NOT NULL, "
                   "closed_at TEXT, "
                   "counted REAL, "
                   "denominations TEXT)"),
    QStringLiteral("CREATE UNIQUE INDEX days_open ON days (counter) WHERE closed_at IS NULL"),
    QStringLiteral("CREATE TABLE cash_movements ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "day_id INTEGER NOT NULL, "
                   "created_at TEXT NOT NULL, "
                   "amount REAL NOT NULL, "
                   "reason TEXT NOT NULL, "
                   "FOREIGN KEY (day_id) REFERENCES days (id))"),
    QStringLiteral("CREATE INDEX cash_movements_day ON cash_movements (day_id)"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN day_id INTEGER"),
    QStringLiteral("ALTER TABLE credit_notes ADD COLUMN day_id INTEGER"),
    QStringLiteral("CREATE INDEX invoices_day ON invoices (day_id) WHERE day_id IS NOT NULL"),
    QStringLiteral("CREATE INDEX credit_notes_day ON credit_notes (day_id) WHERE day_id IS NOT NULL"),
};
// The customer book's ledger: how much credit a customer is given (none: no limit), what they
// owed when the shop began keeping the book here, and the payments received from them, each a
// receipt in its own yearly series. A customer's balance is the opening balance, the credit
// parts of their bills, less the credit notes put against the balance and the receipts.
const QString kCreateLedger[] = {
    QStringLiteral("ALTER TABLE customers ADD COLUMN credit_limit REAL"),
    QStringLiteral("ALTER TABLE customers ADD COLUMN opening_balance REAL NOT NULL DEFAULT 0"),
    QStringLiteral("CREATE TABLE receipts ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "receipt_number TEXT NOT NULL, "
                   "customer_id INTEGER NOT NULL, "
                   "mode TEXT NOT NULL, "
                   "amount REAL NOT NULL, "
                   "note TEXT, "
                   "created_at TEXT NOT NULL, "
                   "day_id INTEGER, "
                   "FOREIGN KEY (customer_id) REFERENCES customers (id))"),
    QStringLiteral("CREATE UNIQUE INDEX receipts_number ON receipts (receipt_number)"),
    QStringLiteral("CREATE INDEX receipts_customer ON receipts (customer_id)"),
    QStringLiteral("CREATE INDEX receipts_day ON receipts (day_id) WHERE day_id IS NOT NULL"),
    QStringLiteral("CREATE INDEX invoices_customer ON invoices (customer_id) WHERE customer_id IS NOT NULL"),
    // The credit parts alone, so that the book's balances never read every payment.
    QStringLiteral("CREATE INDEX payments_credit ON payments (invoice_id) WHERE mode = 'Credit'"),
};
// The shop's usual rounding of a bill's grand total to the rupee, one choice for every counter.
// 0 or 1.
const QString kAddRounding =
    QStringLiteral("ALTER TABLE shop_profile ADD COLUMN round_to_rupee INTEGER NOT NULL DEFAULT 0");
const QString kCreateShopProfile = QStringLiteral("CREATE TABLE shop_profile ("
                                                  "id INTEGER PRIMARY KEY CHECK (id = 1), "
                                                  "name TEXT, "
                                                  "owner_name TEXT, "
                                                  "address TEXT, "
                                                  "phone TEXT, "
                                                  "gstin TEXT)");

} // namespace

NewerDataError::NewerDataError(int version)
    : AppError(QStringLiteral("This data was saved by a newer version of Quillmart (data version %1); this version "
                              "reads data up to version %2. The file was left unchanged: install the newer version "
                              "to open it.")
                   .arg(version)
                   .arg(DatabaseHelper::kVersion))
    , _version(version)
{
}

NotOurDataError::NotOurDataError(const QString &path, const QString &why)
    : AppError(QStringLiteral("The data file %1 is not a Quillmart database (%2). It was left unchanged: move it "
                              "elsewhere to start a new shop, or restore a backup from Settings.")
                   .arg(QDir::toNativeSeparators(path), why))
{
}

DamagedDataError::DamagedDataError(const QString &details)
    : AppError(QStringLiteral("The shop's data file is damaged: nothing can be read from it or saved to it until a "
                              "backup is restored.")
               + kDetailsMark + details)
    , _details(details)
{
}

DataFileGoneError::DataFileGoneError(const QString &path)
    : AppError(QStringLiteral("The data file %1 was moved or deleted while Quillmart was open. Nothing was saved: "
                              "put the file back, or restore a backup from Settings.")
                   .arg(QDir::toNativeSeparators(path)))
{
}

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper(AppPaths::system().appDataDir());
    return helper;
}

DatabaseHelper::DatabaseHelper(QString folder)
    : _folder(std::move(folder))
{
}

DatabaseHelper::~DatabaseHelper() = default;

void DatabaseHelper::checkThread() const
{
    if (_owner && QThread::currentThread() != _owner)
        qFatal("The database was used outside the database thread");
}

QString DatabaseHelper::path() const
{
    return QDir(_folder).filePath(kFileName);
}

SqlConnection &DatabaseHelper::database()
{
    checkThread();
    bool replaced = false;
    if (_db && hasMoved()) {
        // Writes would go to a file no longer in the folder, and be lost with it.
        _db.reset();
        if (!QFileInfo::exists(path())) {
            qWarning().noquote() << QStringLiteral("The data file was moved or deleted while open: ") + path();
            throw DataFileGoneError(path());
        }
        qWarning().noquote() << QStringLiteral("The data file was replaced while open; opening it again: ") + path();
        replaced = true;
    }
    if (!_db) {
        if (_openedOnce && !QFileInfo::exists(path()))
            throw DataFileGoneError(path());
        _db = _initDB();
        _openedOnce = true;
        if (replaced && _onReplaced)
            _onReplaced();
    }
    return *_db;
}

bool DatabaseHelper::hasMoved() const
{
    int moved = 0;
    if (sqlite3_file_control(_db->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

void DatabaseHelper::close()
{
    checkThread();
    _db.reset();
    _serverConnection.reset();
}

QString DatabaseHelper::damageIn(SqlConnection &db)
{
    // A file that is no database at all fails here with SQLite's own error, as before.
    const std::vector<Row> rows = db.query(QStringLiteral("PRAGMA quick_check(1)"));
    const QString found =
        rows.empty() ? QStringLiteral("no answer") : rows.front().textOr(QStringLiteral("quick_check"));
    return found == QStringLiteral("ok") ? QString() : found;
}

bool DatabaseHelper::checkFile(const std::function<bool()> &giveWay)
{
    checkThread();
    if (usesServer())
        return true;
    SqlConnection &db = database();
    // Asked every few thousand steps of the check; a yes interrupts it.
    struct Asking
    {
        sqlite3 *handle;
        const std::function<bool()> &giveWay;
        bool gaveWay = false;
        void stop()
        {
            if (handle)
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            handle = nullptr;
        }
        ~Asking() { stop(); }
    } asking{db.handle(), giveWay};
    if (giveWay) {
        sqlite3_progress_handler(
            db.handle(), 4096,
            [](void *context) -> int {
                auto *a = static_cast<Asking *>(context);
                a->gaveWay = a->gaveWay || a->giveWay();
                return a->gaveWay ? 1 : 0;
            },
            &asking);
    }
    QString damage;
    try {
        damage = damageIn(db);
    } catch (const SqlError &e) {
        if (!asking.gaveWay)
            damage = e.message();
    }
    asking.stop(); // before the connection may close below
    if (asking.gaveWay)
        return false;
    if (damage.isEmpty())
        return true;
    // Closed, and checked again at each opening until it passes: nothing is written into it.
    qWarning().noquote() << QStringLiteral("The data file is damaged: ") + damage;
    _db.reset();
    _suspect = true;
    throw DamagedDataError(damage);
}

bool DatabaseHelper::checkAfterFailure(int sqliteCode)
{
    checkThread();
    if (usesServer() || !_db)
        return false;
    if (sqliteCode != SQLITE_CORRUPT && sqliteCode != SQLITE_NOTADB && sqliteCode != SQLITE_IOERR)
        return false;
    try {
        checkFile();
    } catch (const DamagedDataError &) {
        return true;
    } catch (...) {
        // The check itself could not run (the file moved, or would not open again): the job's
        // own failure is what is said.
    }
    return false;
}

Database &DatabaseHelper::connection()
{
    if (!usesServer())
        return database();
    checkThread();
    if (_serverConnection && !_serverConnection->isOpen())
        _serverConnection.reset();
    if (!_serverConnection) {
        if (_loginRefused)
            throw *_loginRefused;
        std::unique_ptr<PgConnection> server;
        try {
            server = PgConnection::open(_server.uri, _server.password, _server.trust);
        } catch (const PgError &e) {
            if (e.isLoginRefused())
                _loginRefused = e;
            throw;
        }
        // The first certificate seen is the one trusted from now on.
        if (_server.trust.certificate.isEmpty())
            _server.trust.certificate = server->certificate();
        PgSchema::ensure(*server);
        _serverConnection = std::move(server);
    }
    return *_serverConnection;
}

PgConnection &DatabaseHelper::server()
{
    Q_ASSERT(usesServer());
    connection();
    return *_serverConnection;
}

void DatabaseHelper::useServer(QString uri, QString password, ServerTrust trust)
{
    checkThread();
    _serverConnection.reset();
    _loginRefused.reset();
    _server = {std::move(uri), std::move(password), std::move(trust)};
}

std::unique_ptr<SqlConnection> DatabaseHelper::_initDB()
{
    if (!makePrivateFolder(_folder))
        throw SqlError(SQLITE_CANTOPEN, QStringLiteral("Cannot create the data folder %1").arg(_folder));

    // If anything below throws, the half-opened connection is closed with its unique_ptr.
    auto db = SqlConnection::open(path());
    if (db->isReadOnly())
        throw SqlError(SQLITE_READONLY, QStringLiteral("The database file %1 cannot be written").arg(path()));
    // A file found damaged is read no further, and never written (a sale recorded into it could
    // not be read back), until it passes the check again.
    if (_suspect) {
        if (const QString damage = damageIn(*db); !damage.isEmpty())
            throw DamagedDataError(damage);
        _suspect = false;
    }

    // A file of a newer program is left exactly as it is: its version is read before anything
    // could write to it.
    refuseNewer(db->userVersion());
    // Nor is another program's file made ours: it keeps its tables and its version.
    if (const int found = db->userVersion(); found == 0) {
        if (!db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")).empty())
            throw NotOurDataError(path(), QStringLiteral("it holds another program's tables"));
    } else if (const QString missing = missingFrom(*db, found); !missing.isEmpty()) {
        throw NotOurDataError(path(), QStringLiteral("no %1").arg(missing));
    }
    _onConfigure(*db);
    if (db->userVersion() == kVersion)
        return db;

    SqlTransaction transaction(*db, SqlTransaction::Mode::Exclusive);
    const int version = db->userVersion();
    refuseNewer(version);
    if (version == 0)
        _createDB(*db, kVersion);
    else if (version < kVersion)
        _onUpgrade(*db, version, kVersion);
    db->setUserVersion(kVersion);
    transaction.commit();
    return db;
}

void DatabaseHelper::refuseNewer(int version)
{
    if (version > kVersion)
        throw NewerDataError(version);
}

void DatabaseHelper::_onConfigure(SqlConnection &db)
{
    db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A commit ends when the rollback journal is deleted; EXTRA also syncs that deletion, so
    // a sale reported as recorded survives a power cut (with FULL the journal can come back
    // and roll the last sale away).
    db.exec(QStringLiteral("PRAGMA synchronous = EXTRA"));
}

void DatabaseHelper::_createDB(SqlConnection &db, int /*version*/)
{
    db.exec(QStringLiteral("CREATE TABLE products ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "name TEXT NOT NULL, "
                           "hsn_code TEXT, "
                           "purchase_price REAL NOT NULL, "
                           "selling_price REAL NOT NULL, "
                           "discount_percentage REAL NOT NULL DEFAULT 0.0, "
                           "gst_percentage REAL NOT NULL, "
                           "stock_quantity REAL NOT NULL, "
                           "created_at TEXT NOT NULL, "
                           "barcode TEXT, "
                           "unit TEXT NOT NULL DEFAULT 'pcs', "
                           "mrp REAL, "
                           "scale_code TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE customers ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "name TEXT NOT NULL, "
                           "phone TEXT NOT NULL, "
                           "address TEXT, "
                           "gstin TEXT, "
                           "created_at TEXT NOT NULL)"));
    db.exec(QStringLiteral("CREATE TABLE invoices ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "invoice_number TEXT NOT NULL, "
                           "customer_id INTEGER, "
                           "customer_name TEXT, "
                           "customer_phone TEXT, "
                           "subtotal REAL NOT NULL, "
                           "cgst REAL NOT NULL, "
                           "sgst REAL NOT NULL, "
                           "total REAL NOT NULL, "
                           "payment_mode TEXT NOT NULL, "
                           "created_at TEXT NOT NULL, "
                           "FOREIGN KEY (customer_id) REFERENCES customers (id) ON DELETE NO ACTION)"));
    db.exec(QStringLiteral("CREATE TABLE invoice_items ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "invoice_id INTEGER NOT NULL, "
                           "product_id INTEGER NOT NULL, "
                           "quantity REAL NOT NULL, "
                           "price REAL NOT NULL, "
                           "discount REAL NOT NULL DEFAULT 0.0, "
                           "gst_amount REAL NOT NULL, "
                           "total REAL NOT NULL, "
                           "product_name TEXT, "
                           "hsn_code TEXT, "
                           "gst_percentage REAL, "
                           "unit TEXT, "
                           "mrp REAL, "
                           "amount REAL, "
                           "FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE, "
                           "FOREIGN KEY (product_id) REFERENCES products (id))"));
    db.exec(kCreateShopProfile);
    db.exec(kAddTurnover);
    for (const QString &addition : kAddBuyerAndPlace)
        db.exec(addition);
    for (const QString &statement : kCreateCreditNotes)
        db.exec(statement);
    for (const QString &statement : kCreatePayments)
        db.exec(statement);
    for (const QString &statement : kCreateDays)
        db.exec(statement);
    for (const QString &statement : kCreateLedger)
        db.exec(statement);
    db.exec(kAddRounding);
    db.exec(kCreateBarcodeIndex);
    db.exec(kCreateCreatedAtIndex);
    db.exec(kCreateLinesIndex);
    db.exec(kCreateScaleCodeIndex);
    db.exec(kCreateNumberIndex);
}

std::map<QString, QStringList> DatabaseHelper::schemaOf(int version)
{
    auto db = SqlConnection::open(QStringLiteral(":memory:"));
    _createDB(*db, kVersion);
    std::map<QString, QStringList> schema;
    for (const Row &table : db->query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = table.text(QStringLiteral("name"));
        QStringList &columns = schema[name];
        for (const Row &column :
             db->query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {name}))
            columns << column.text(QStringLiteral("name"));
    }
    for (const Addition &added : kAdditions) {
        if (added.version <= version)
            continue;
        const QString table = QString::fromLatin1(added.table);
        // A column of a table that the version had not yet: gone with its table.
        if (!*added.column)
            schema.erase(table);
        else if (const auto found = schema.find(table); found != schema.end())
            found->second.removeAll(QString::fromLatin1(added.column));
    }
    return schema;
}

QString DatabaseHelper::missingFrom(SqlConnection &db, int version)
{
    for (const auto &[table, columns] : schemaOf(version)) {
        QSet<QString> present;
        for (const Row &row : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            present.insert(row.textOr(QStringLiteral("name")));
        if (present.isEmpty())
            return table;
        for (const QString &column : columns) {
            if (!present.contains(column))
                return table + QLatin1Char('.') + column;
        }
    }
    return {};
}

void DatabaseHelper::_onUpgrade(SqlConnection &db, int oldVersion, int /*newVersion*/)
{
    if (oldVersion < 2) {
        db.exec(QStringLiteral("ALTER TABLE invoices ADD COLUMN customer_name TEXT"));
        db.exec(QStringLiteral("ALTER TABLE invoices ADD COLUMN customer_phone TEXT"));
    }
    if (oldVersion < 3)
        db.exec(kCreateShopProfile);
    if (oldVersion < 4) {
        db.exec(QStringLiteral("ALTER TABLE products ADD COLUMN barcode TEXT"));
        db.exec(QStringLiteral("ALTER TABLE invoice_items ADD COLUMN product_name TEXT"));
        db.exec(QStringLiteral("ALTER TABLE invoice_items ADD COLUMN hsn_code TEXT"));
        db.exec(QStringLiteral("ALTER TABLE invoice_items ADD COLUMN gst_percentage REAL"));
        // Lines sold before their snapshot was kept take the product's name and HSN code as they
        // stand now, once; from here on they never change. The rate is the one the line was
        // taxed at, worked back from its own amounts (the catalogue's may have changed since);
        // only a line with nothing taxable takes the catalogue's.
        const QString soldRate =
            QStringLiteral("round(invoice_items.gst_amount * 100.0 / ((invoice_items.price - invoice_items.discount) * "
                           "invoice_items.quantity), 2)");
        const QString taxable =
            QStringLiteral("(invoice_items.price - invoice_items.discount) * invoice_items.quantity <> 0");
        db.exec(QStringLiteral("UPDATE invoice_items SET product_name = p.name, hsn_code = COALESCE(p.hsn_code, ''), "
                               "gst_percentage = CASE WHEN %1 THEN %2 ELSE p.gst_percentage END "
                               "FROM products p WHERE p.id = invoice_items.product_id")
                    .arg(taxable, soldRate));
        // A line whose product is gone keeps no name, but still its rate.
        db.exec(QStringLiteral("UPDATE invoice_items SET gst_percentage = %2 WHERE gst_percentage IS NULL AND %1")
                    .arg(taxable, soldRate));
        db.exec(kCreateBarcodeIndex);
        db.exec(kCreateCreatedAtIndex);
        db.exec(kCreateLinesIndex);
    }
    if (oldVersion < 5) {
        // Quantities may now be measured (1.250 kg). The columns keep their declared type, so
        // that no table is rebuilt: a whole number stays an integer there and a fraction is
        // kept as a real, which every reader takes. Every product so far is counted in pieces,
        // and every line was sold in them.
        db.exec(QStringLiteral("ALTER TABLE products ADD COLUMN unit TEXT NOT NULL DEFAULT 'pcs'"));
        db.exec(QStringLiteral("ALTER TABLE products ADD COLUMN mrp REAL"));
        db.exec(QStringLiteral("ALTER TABLE products ADD COLUMN scale_code TEXT"));
        db.exec(QStringLiteral("ALTER TABLE invoice_items ADD COLUMN unit TEXT"));
        db.exec(QStringLiteral("ALTER TABLE invoice_items ADD COLUMN mrp REAL"));
        db.exec(QStringLiteral("UPDATE invoice_items SET unit = 'pcs'"));
        db.exec(kCreateScaleCodeIndex);
    }
    // A weighed bag's printed price; no earlier line had one.
    if (oldVersion < 6) {
        db.exec(QStringLiteral("ALTER TABLE invoice_items ADD COLUMN amount REAL"));
        db.exec(kCreateNumberIndex);
    }
    // The shop's turnover band; no shop was told above it before.
    if (oldVersion < 7)
        db.exec(kAddTurnover);
    // Every earlier bill was sold in the shop's own state, with tax, to a buyer without a GSTIN.
    if (oldVersion < 8) {
        for (const QString &addition : kAddBuyerAndPlace)
            db.exec(addition);
    }
    // Returns: no earlier version took goods back.
    if (oldVersion < 9) {
        for (const QString &statement : kCreateCreditNotes)
            db.exec(statement);
    }
    // Payments in parts: older bills keep one mode, read as one part.
    if (oldVersion < 10) {
        for (const QString &statement : kCreatePayments)
            db.exec(statement);
    }
    // The day's close: earlier bills belong to no day.
    if (oldVersion < 11) {
        for (const QString &statement : kCreateDays)
            db.exec(statement);
    }
    // Customers on credit: every earlier customer owes nothing and has no limit.
    if (oldVersion < 12) {
        for (const QString &statement : kCreateLedger)
            db.exec(statement);
    }
    // Rounding to the rupee was each counter's own choice: the shop's starts off.
    if (oldVersion < 13)
        db.exec(kAddRounding);
}
