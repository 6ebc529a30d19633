// vestra-admin is run as administrators and scripts run it: the built
// program, its exit code, its output lines and the files it leaves.

#include "data/audit.h"
#include "data/dates.h"
#include "data/migrations.h"
#include "data/schema.h"
#include "session/archiving.h"
#include "session/login.h"
#include "support/fixture.h"
#include "support/stores.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace vestra;
using namespace vestra::test;

namespace {

struct AdminRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

AdminRun admin(const QStringList& arguments, const QProcessEnvironment& env = {},
               const QByteArray& input = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(QStringLiteral(VESTRA_ADMIN), arguments);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError())};
}

// A command that must succeed, for the checks on what it printed.
AdminRun adminOk(const QStringList& arguments, const QProcessEnvironment& env = {},
                 const QByteArray& input = {})
{
    AdminRun r = admin(arguments, env, input);
    EXPECT_EQ(r.exitCode, 0) << arguments.join(' ').toStdString() << ": " << r.err.toStdString();
    return r;
}

// A refusal: the exit code and one line on standard error.
void expectRefused(const AdminRun& r, const QString& reason, int exitCode = 1)
{
    EXPECT_EQ(r.exitCode, exitCode) << reason.toStdString();
    EXPECT_EQ(r.err, "vestra-admin: " + reason + "\n");
}

// A refusal that begins with reason, in one line unless the store's own
// words that follow it take several.
void expectRefusedFor(const AdminRun& r, const QString& reason, bool oneLine = true)
{
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("vestra-admin: " + reason)) << r.err.toStdString();
    EXPECT_TRUE(!oneLine || r.err.count('\n') == 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.join('|').toStdString();
}

// A command that succeeded and printed exactly these lines.
void expectDone(const AdminRun& r, const QStringList& lines)
{
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, lines) << r.err.toStdString();
}

// One value read on a connection closed again, so the next command finds the
// store unused.
QVariant readOnce(const QString& address, const QString& sql, const QVariantList& binds = {})
{
    const QVariant v = Database::open(address).scalar(sql, binds);
    Database::closeAll(address);
    return v;
}

// Each statement run with binds on a connection closed again afterwards.
void execOnce(const QString& address, const QStringList& statements, const QVariantList& binds = {})
{
    {
        Database d = Database::open(address);
        for (const QString& sql : statements)
            ASSERT_TRUE(d.exec(sql, binds))
                << sql.toStdString() << ": " << d.lastError().toStdString();
    }
    Database::closeAll(address);
}

// An untouched log checks clean and names its head; a row changed afterwards
// is named by check, which then fails.
void expectChainCaught(const QString& address)
{
    AdminRun r = adminOk({"check", address});
    const QStringList head =
        r.out.filter(QRegularExpression("^change log intact \\(\\d+ rows\\), head [0-9a-f]{64}$"));
    ASSERT_EQ(head.size(), 1) << r.out.join('|').toStdString();
    {
        Database d = Database::open(address);
        const QVariant second = d.scalar("SELECT ID FROM Auditlog ORDER BY ID LIMIT 1 OFFSET 1");
        ASSERT_TRUE(d.exec("UPDATE Auditlog SET summary = summary || ' ' WHERE ID = ?", {second}));
        r = admin({"check", address});
        const QString at = second.toString();
        EXPECT_TRUE(r.out.contains("change log BROKEN at row " + at))
            << r.out.join('|').toStdString();
        expectRefused(r, address + ": the change log was altered at row " + at);
    }
    Database::closeAll(address);
}

// What sql comes to as role over a connection of the test's own, with plain
// SQL and no program code in between: the rows it changed or read, Refused,
// or NoLogin when the server does not let role in at all.
enum Outcome { NoLogin = -2, Refused = -1, NoRow = 0, OneRow = 1 };
int runAs(const QString& address, const QString& role, const QString& sql)
{
    const QString name = "role-" + role;
    int outcome = NoLogin;
    {
        const std::optional<ServerAddress> p = ParseServerAddress(address);
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(p->host);
        db.setDatabaseName(p->database);
        db.setUserName(role);
        if (db.open()) {
            QSqlQuery q(db);
            outcome = !q.exec(sql) ? Refused : q.isSelect() ? q.size() : q.numRowsAffected();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

} // namespace

class Admin : public BookingFileTest {
protected:
    const int latest = LatestVersion(BookingFileSteps());
    QString newer(const QString& address) const
    {
        return QString("%1: schema version %2 is newer than this vestra-admin knows (%3)")
            .arg(address, QString::number(latest + 1), QString::number(latest));
    }
};

TEST_F(Admin, CheckNamesTheFirstChangeLogRowChangedAfterItWasWritten)
{
    const QString path = templateCopy("log.mdb");
    {
        Database d = Database::open(path);
        for (const char* key : {"1", "2", "3"})
            ASSERT_TRUE(WriteAuditRow(d, AuditAction::Created, key, "a booking"));
    }
    Database::closeAll(path);
    expectChainCaught(path);
}

TEST_F(Admin, UpgradeMigratesAnOldFileAfterACopyAndRehashHashesItsPasswords)
{
    const QString path = pathOf("old.mdb");
    ASSERT_TRUE(BuildBaselineFile(path));
    Database::closeAll(path);
    const QByteArray old = fileBytes(path);
    EXPECT_EQ(adminOk({"check", path}).out.value(0),
              QString("schema version 0 (older than %1: run vestra-admin upgrade)").arg(latest));

    const QString backup = path + ".bak-v0";
    expectDone(admin({"upgrade", path}),
               {QString("upgraded %1 from schema version 0 to %2").arg(path).arg(latest),
                "backup " + backup});
    EXPECT_EQ(fileBytes(backup), old);
    expectDone(admin({"upgrade", path}),
               {QString("%1 is already at schema version %2").arg(path).arg(latest)});

    // The upgrade leaves a password as typed; rehash stores its hash, once.
    EXPECT_EQ(readOnce(path, "SELECT KontoPass FROM Konti"), "admin");
    expectDone(admin({"rehash", path}), {QString("hashed 1 plain passwords in %1").arg(path)});
    EXPECT_EQ(readOnce(path, "SELECT substr(KontoPass, 1, 10) FROM Konti"), "$argon2id$");
    expectDone(admin({"rehash", path}), {QString("hashed 0 plain passwords in %1").arg(path)});
}

// A backup is a consistent copy taken while the file is in use; restore
// checks a backup before it puts it back, and leaves a file a workstation
// has open alone unless told --force.
TEST_F(Admin, BackupAndRestoreOfABookingFileInUse)
{
    const QString file = makeBookingFile("club.mdb");
    addBooking(46000, 600, 660);
    Database inUse = db();
    ASSERT_TRUE(inUse.exec("BEGIN"));
    ASSERT_TRUE(inUse.scalar("SELECT count(*) FROM Booking").isValid()); // a reader holds it
    const QString backup = pathOf("club-backup.mdb");
    const AdminRun r = admin({"backup", file, backup});
    ASSERT_TRUE(inUse.exec("COMMIT"));
    expectDone(r, {QString("backup of %1 written to %2 (schema version %3, integrity ok)")
                       .arg(file, backup, QString::number(latest))});
    expectRefused(admin({"backup", file, backup}),
                  backup + " exists already; a backup never replaces a file");
    addBooking(46001, 600, 660);

    // A damaged backup is refused, whatever --force says.
    const QString damaged = pathOf("damaged.mdb");
    ASSERT_TRUE(QFile::copy(backup, damaged));
    const qint64 page = readOnce(damaged, "SELECT (rootpage - 1) * page_size FROM sqlite_master, "
                                          "pragma_page_size WHERE name = 'Valgunits'")
                            .toLongLong();
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(page) && f.putChar('\0'));
    f.close();
    expectRefusedFor(admin({"restore", damaged, file, "--force"}),
                     damaged + ": integrity check failed", false);
    expectRefusedFor(admin({"restore", backup, file}), file + " is in use (test_admin");
    EXPECT_EQ(count("Booking"), 2);
    expectDone(admin({"restore", backup, file, "--force"}),
               {QString("restored %1 from %2 (schema version %3)").arg(file, backup).arg(latest)});
    // The workstation's next read sees the restored file.
    EXPECT_EQ(count("Booking"), 1);
}

// Every bad address ends in a non-zero exit, one line on standard error, and
// the file as it was.
TEST_F(Admin, BadInputIsRefusedInOneLine)
{
    const QString missing = pathOf("missing.mdb");
    const QString text = pathOf("notes.mdb");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write(QByteArray(2048, 'x')) == 2048);
    notes.close();
    const QString other = pathOf("other.mdb");
    ASSERT_TRUE(Database::create(other).exec("CREATE TABLE t (x)"));
    Database::closeAll(other);
    const QString newerFile = makeBookingFile("newer.mdb");
    ASSERT_TRUE(Database::open(newerFile).setSchemaVersion(latest + 1));
    Database::closeAll(newerFile);

    const QString server = "postgresql://u:secret@localhost/vestra";
    struct Case {
        QStringList args;
        QString reason;
        int exitCode = 1;
    } cases[] = {
        {{"check", missing}, missing + ": no such file"},
        {{"check", text}, text + ": not a booking store"},
        {{"upgrade", text}, text + ": not a booking store"},
        {{"check", other}, other + ": not a booking store"},
        {{"check", newerFile}, newer(newerFile)},
        {{"check", server}, server + ": a server address must not carry a password; use ~/.pgpass"},
        {{"copy", other, pathOf("copy.mdb")}, "copy goes from a booking file to a server or back"},
        {{"publish", text, dir.path()}, text + ": not a booking store"},
        {{"check"}, "usage: vestra-admin check ADDRESS", 2},
        {{"upgrade", other, "--backdoor", "x"},
         "usage: vestra-admin upgrade ADDRESS [--backup DIR]",
         2},
        {{"export", other, "--list", "search", "--format", "pdf", "--out", "x"},
         "--format is csv or xlsx",
         2},
        {{"drop", missing}, "unknown command drop; see vestra-admin --help", 2},
    };
    const auto contents = [&] {
        return QList<QByteArray>{fileBytes(text), fileBytes(other), fileBytes(newerFile)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QList<QByteArray> before = contents();
        const AdminRun r = admin(c.args);
        expectRefused(r, c.reason, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(contents(), before);
    }
    EXPECT_FALSE(QFile::exists(missing));
}

// A timer on a server publishes the calendars; an older store or a missing
// folder is refused and leaves what was published before.
TEST_F(Admin, PublishWritesOneCalendarPerItemAndType)
{
    const QString path = makeBookingFile();
    execOnce(path, {"INSERT INTO lokaliteter (Lokalitetsnr, Lokalitetsnavn) VALUES (6, 'Halls')",
                    "INSERT INTO lokale (lokalenr, lokalinr, Lokalenavn) VALUES (5, 6, 'Aula')"});
    addBooking(45000, 600, 660, 5, 1, 1, "Concert");
    Database::closeAll(path);
    const QString folder = pathOf("ics");
    ASSERT_TRUE(QDir().mkpath(folder));

    expectDone(admin({"publish", path, folder}), {"published 2 calendars to " + folder});
    const QByteArray item = fileBytes(folder + "/item-5-Aula.ics");
    for (const QString file : {"item-5-Aula.ics", "type-6-Halls.ics"})
        EXPECT_EQ(fileBytes(folder + "/" + file).count("SUMMARY:Concert"), 1) << file.toStdString();

    expectRefused(admin({"publish", path, pathOf("nowhere")}),
                  QString("%1: not published: The folder \"%2\" does not exist.")
                      .arg(path, pathOf("nowhere")));

    ASSERT_TRUE(Database::open(path).setSchemaVersion(latest - 1));
    Database::closeAll(path);
    const AdminRun r = admin({"publish", path, folder});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("run vestra-admin upgrade")) << r.err.toStdString();
    EXPECT_EQ(fileBytes(folder + "/item-5-Aula.ics"), item);
}

// A server database is worked on as a file is; the tests need a server
// (VESTRA_TEST_PG) and make a database of their own on it.
class AdminServer : public Admin {
protected:
    void SetUp() override
    {
        Admin::SetUp();
        if (TestEngines().size() < 2)
            GTEST_SKIP() << "no test server (VESTRA_TEST_PG)";
        store = std::make_unique<FreshStore>(Engine::PostgreSQL, dir.path());
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
        server = store->address();
    }
    // The test's database as role, over the cluster's socket.
    QString as(const QString& role) const
    {
        const std::optional<ServerAddress> p = ParseServerAddress(server);
        return QString("postgresql://%1@/%2?host=%3").arg(role, p->database, p->host);
    }
    // The store as an older version left it: schema version 0 brought up by
    // the first steps of migration.
    void buildOlderStore(int steps)
    {
        {
            Database d = Database::open(server);
            QString error;
            for (const char* script : {"booking.sql", "template.sql"})
                ASSERT_TRUE(RunSqlScript(d, SqlResource(script), &error)) << error.toStdString();
            const MigrationOutcome migrated =
                steps ? MigrateDatabase(d, BookingFileSteps().mid(0, steps), Backup::None).outcome
                      : MigrationOutcome::Upgraded;
            ASSERT_EQ(migrated, MigrationOutcome::Upgraded);
        }
        Database::closeAll(server);
    }
    std::unique_ptr<FreshStore> store;
    QString server; // an empty database of the test's own
};

TEST_F(AdminServer, CreateCheckUpgradeBackUpAndRestoreAServerDatabase)
{
    expectRefused(admin({"check", server}), server + ": not a booking store");
    expectDone(admin({"create", server}),
               {QString("created %1 (schema version %2)").arg(server).arg(latest),
                "login role admin (administrator)"});
    EXPECT_EQ(readOnce(server, "SELECT count(*) FROM Konti WHERE Kontouser = 'admin'").toInt(), 1);
    // The server keeps the passwords; the store none, the first administrator's included.
    EXPECT_EQ(readOnce(server, "SELECT KontoPass FROM Konti").toString(), "");
    execOnce(server, {"INSERT INTO Konti (ID, Kontotype, Kontouser, KontoPass) "
                      "VALUES (2, 'p', 'anna', 'pw')"});
    expectDone(admin({"rehash", server}), {QString("hashed 1 plain passwords in %1").arg(server)});
    EXPECT_EQ(readOnce(server, "SELECT substr(KontoPass, 1, 10) FROM Konti WHERE ID = 2"),
              "$argon2id$");

    const AdminRun r = adminOk({"check", server});
    EXPECT_EQ(r.out.mid(0, 2), (QStringList{QString("schema version %1 (current)").arg(latest),
                                            "integrity: checked by the server"}));
    for (const char* rows : {"rows konti 2", "rows booking 0"})
        EXPECT_TRUE(r.out.contains(rows)) << r.out.join('|').toStdString();
    expectDone(admin({"upgrade", server}),
               {QString("%1 is already at schema version %2").arg(server).arg(latest)});
    // A database holding anything is never built over.
    expectRefused(admin({"create", server}), server + ": target not empty");

    // pg_dump's backup goes back through pg_restore, but not over a database
    // a workstation is connected to unless told --force.
    const QString dump = pathOf("booking.dump");
    adminOk({"backup", server, dump});
    {
        Database d = Database::open(server);
        ASSERT_TRUE(d.exec("INSERT INTO Konti (ID, Kontonavn) VALUES (3, 'Later')"));
        expectRefusedFor(admin({"restore", dump, server}), server + " is in use (Vestra ");
    }
    Database::closeAll(server);
    adminOk({"restore", dump, server});
    EXPECT_EQ(readOnce(server, "SELECT count(*) FROM Konti WHERE Kontonavn = 'Later'").toInt(), 0);
    EXPECT_EQ(Database::storedSchemaVersion(server), latest);

    ASSERT_TRUE(Database::open(server).setSchemaVersion(latest + 1));
    Database::closeAll(server);
    expectRefused(admin({"check", server}), newer(server));
}

// A server that cannot be reached or refuses the login ends in one line that
// names the cause, not a hang. The test cluster's role vestra_pw must log in
// with its password.
TEST_F(AdminServer, ConnectionFailuresNameTheirCauseInOneLine)
{
    const QString withPassword = as("vestra_pw");
    // Address, PGPASSWORD (libpq takes an empty one for none), the cause named.
    const std::tuple<QString, QString, QString> cases[] = {
        {"postgresql://vestra@127.0.0.1:1/vestra", {}, "The database server cannot be reached"},
        {withPassword, "wrong", "The server refused the password for user vestra_pw."},
        {withPassword, {}, "The server asks for a password for user vestra_pw and none was given."},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSFILE", "/nonexistent");
    for (const auto& [address, password, reason] : cases) {
        SCOPED_TRACE(address.toStdString());
        env.insert("PGPASSWORD", password);
        expectRefusedFor(admin({"check", address}, env), address + ": cannot connect: " + reason);
    }
    env.insert("PGPASSWORD", "vestra-pw-secret");
    expectRefused(admin({"check", withPassword}, env), withPassword + ": not a booking store");
}

// An older server store is dumped with pg_dump before it is migrated; without
// the dump it is left as it was.
TEST_F(AdminServer, UpgradeDumpsTheServerDatabaseFirst)
{
    buildOlderStore(0);
    expectRefusedFor(admin({"upgrade", server, "--backup", pathOf("nowhere/at/all")}),
                     server + ": backup with pg_dump failed, nothing upgraded: ");
    EXPECT_EQ(Database::storedSchemaVersion(server), 0);

    const QDir backups(pathOf("backups"));
    ASSERT_TRUE(backups.mkpath("."));
    const AdminRun r = admin({"upgrade", server, "--backup", backups.path()});
    const QStringList dumps = backups.entryList(QDir::Files);
    ASSERT_EQ(dumps.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(dumps.first().contains(QRegularExpression(
        QString("^%1-v0-\\d{8}-\\d{6}\\.dump$").arg(ParseServerAddress(server)->database))))
        << dumps.first().toStdString();
    expectDone(r, {QString("upgraded %1 from schema version 0 to %2").arg(server).arg(latest),
                   "backup " + backups.filePath(dumps.first())});
    EXPECT_EQ(fileBytes(backups.filePath(dumps.first())).left(5), "PGDMP")
        << "pg_dump's custom format";
    EXPECT_EQ(Database::storedSchemaVersion(server), latest);
}

// A copy to a server and back keeps rows, keys and counters. A copy the
// server refuses partway (SQLite keeps text in a number column, the server
// does not) leaves the target as empty as it was, ready for the copy once the
// source is mended.
TEST_F(AdminServer, CopyToAServerAndBackKeepsRowsKeysAndCountersAndNeverLeavesAHalfStore)
{
    const QString file = makeBookingFile("source.mdb");
    const int kept = addAccount("g", "Kept", "kept", "pw");
    const int dropped = addAccount("g", "Dropped", "dropped", "pw");
    const int first = addBooking(45000, 600, 700, 1, 1, kept, "first");
    const int second = addBooking(45001, 600, 700, 1, 1, kept, "second");
    // The counter stays past a deleted account: its number is never handed out again.
    execOnce(file, {"DELETE FROM Konti WHERE ID = ?"}, {dropped});
    execOnce(file, {"UPDATE næstenøgle SET nextkey = 500"});
    const int konti = count("Konti");

    execOnce(file, {"UPDATE Booking SET Bdato = 'not a day' WHERE Bookingnr = ?"}, {second});
    AdminRun r = admin({"copy", file, server});
    EXPECT_EQ(r.exitCode, 1);
    // The server's notices may come before it on standard error.
    const QStringList reasons =
        r.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^vestra-admin: "));
    ASSERT_EQ(reasons.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(reasons.first().startsWith(QString("vestra-admin: %1: not copied: ").arg(server)))
        << r.err.toStdString();
    EXPECT_EQ(readOnce(server, "SELECT (SELECT count(*) FROM information_schema.tables WHERE "
                               "table_schema = current_schema()) + (SELECT count(*) FROM "
                               "information_schema.sequences WHERE sequence_schema = "
                               "current_schema())")
                  .toInt(),
              0);
    execOnce(file, {"UPDATE Booking SET Bdato = 45001 WHERE Bookingnr = ?"}, {second});

    r = adminOk({"copy", file, server});
    EXPECT_EQ(r.out.value(0), QString("copied %1 to %2").arg(file, server));
    for (const QString& rows : {QString("rows Konti %1").arg(konti), QString("rows Booking 2")})
        EXPECT_TRUE(r.out.contains(rows)) << r.out.join('|').toStdString();
    // The server is a target no more.
    expectRefused(admin({"copy", file, server}), server + ": target not empty");

    const QString back = pathOf("back.mdb");
    r = adminOk({"copy", server, back});
    EXPECT_TRUE(r.out.contains(QString("rows konti %1").arg(konti)))
        << r.out.join('|').toStdString();

    // The same rows under the same keys on every side.
    for (const QString& address : {server, back}) {
        Database d = Database::open(address);
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(d.scalar("SELECT (SELECT count(*) FROM Konti) || '|' || (SELECT Kontonavn FROM "
                           "Konti WHERE ID = ?) || '|' || (SELECT Beskrivelse FROM Booking WHERE "
                           "Bookingnr = ?) || '|' || (SELECT Bdato FROM Booking WHERE Bookingnr = "
                           "?) || '|' || (SELECT nextkey FROM næstenøgle)",
                           {kept, first, second})
                      .toString(),
                  QString("%1|Kept|first|45001|500").arg(konti));
        EXPECT_EQ(d.schemaVersion(), latest);
        // A new account takes the number after the deleted one, not its number again.
        ASSERT_TRUE(d.exec("INSERT INTO Konti (Kontotype, Kontonavn) VALUES ('g', 'New')"))
            << d.lastError().toStdString();
        EXPECT_EQ(d.scalar("SELECT ID FROM Konti WHERE Kontonavn = 'New'").toInt(), dropped + 1);
    }
    Database::closeAll(server);
    Database::closeAll(back);

    // A file that is already there is not written over either.
    expectRefused(admin({"copy", server, back}), back + ": target not empty");
}

// Scripts and nightly jobs export what the windows export: every row, cell
// by cell as a reader reads it, in the locale's CSV; the help says how.
TEST_F(Admin, ExportWritesWhatTheWindowsWriteAndHelpSaysHow)
{
    const AdminRun help = adminOk({"--help"});
    EXPECT_TRUE(help.err.isEmpty());
    for (const char* command : {"create", "check", "upgrade", "copy", "publish", "rehash", "backup",
                                "restore", "secure", "user", "prune-log", "export"})
        EXPECT_FALSE(help.out.filter(QRegularExpression(QString("^  %1 ").arg(command))).isEmpty())
            << command;
    const AdminRun exportHelp = adminOk({"export", "--help"});
    EXPECT_TRUE(exportHelp.out.value(0).startsWith("usage: vestra-admin export ADDRESS"));
    EXPECT_TRUE(exportHelp.out.join('\n').contains("--keyword TEXT"));

    const QString path = makeBookingFile();
    const int ann = addAccount("p", "Ann Berg", "ann", "x");
    execOnce(path, {"INSERT INTO Overgruppenavne VALUES (1, 'Rooms', 1)",
                    "INSERT INTO lokaliteter VALUES (10, 1, 'Halls', '', 1)",
                    "INSERT INTO lokale (lokalenr, lokalinr, Lokalenavn, Gruppeart, inaktiv) "
                    "VALUES (1, 10, 'Hall A', 1, 0)"});
    execOnce(path,
             {"INSERT INTO Booking (Bookingnr, Beskrivelse, Bdato, Bstart, Bslut, Bgruppe, "
              "Lokalenr, kontonr, Pris) VALUES (7, '0042; \"a\"', ?, 510, 600, 10, 1, ?, 99.95)"},
             {DayNumber(QDate(2026, 12, 9)), ann});
    QProcessEnvironment danish = QProcessEnvironment::systemEnvironment();
    danish.insert("LC_ALL", "da_DK.UTF-8");
    const QString csv = pathOf("search.csv");
    const QString xlsx = pathOf("overview.xlsx");
    expectDone(admin({"export", path, "--list", "search", "--from", "2026-12-01", "--format", "csv",
                      "--out", csv},
                     danish),
               {"wrote 1 row to " + csv});
    adminOk({"export", path, "--report", "overview", "--from", "2026-12-09", "--to", "2026-12-09",
             "--format", "xlsx", "--out", xlsx},
            danish);
    const QJsonArray read = PythonReads(R"(
import sys, csv, json, openpyxl
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    tables = [list(csv.reader(f, delimiter=';'))]
ws = openpyxl.load_workbook(sys.argv[2]).active
print(json.dumps(tables + [[[str(c.value) for c in row] for row in ws.iter_rows()]]))
)",
                                        {csv, xlsx});
    EXPECT_EQ(
        QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact)),
        R"([[["Date","Resource","Booking","From","To","Account"],)"
        R"(["2026-12-09","Hall A","0042; \"a\"","08:30","10:00","Ann Berg"]],)"
        R"([["Date","Group","Type","Start","End","Ressource","Description","Account","Phone"],)"
        R"(["2026-12-09 00:00:00","Rooms","Halls","08:30:00","10:00:00","Hall A","0042; \"a\"",)"
        R"("Ann Berg","None"]]])");
}

// Once a store is secured each person logs in as their own role and the
// server itself refuses what their rights do not allow, whatever program
// sends the statement.
TEST_F(AdminServer, ASecuredStoreRefusesEachRoleWhatItsRightsDoNotAllow)
{
    {
        Database d = Database::open(server);
        ASSERT_TRUE(BuildServerStore(d));
    }
    execOnce(server,
             {"INSERT INTO Konti (ID, Kontotype, Kontonavn, Kontouser, KontoPass) VALUES "
              "(20, 'p', 'Carl', 'carl', '$argon2id$x'), (21, 'p', 'Dora', 'dora', 'x'), "
              "(22, 'g', 'Choir', NULL, NULL)",
              "INSERT INTO Grptilk (gnr, pnr) VALUES (20, 20), (21, 21), (22, 20)",
              "INSERT INTO lokale (lokalenr, Lokalenavn) VALUES (1, 'Aula')",
              "INSERT INTO Booking (Bookingnr, Beskrivelse, Bdato, Bstart, Bslut, Lokalenr, "
              "kontonr) VALUES (1, 'choir', 47000, 600, 700, 1, 22), "
              "(2, 'dora''s', 47000, 800, 900, 1, 21)"});
    auto rows = [this](const char* sql) { return readOnce(server, sql).toString(); };
    adminOk({"secure", server});
    adminOk({"secure", server}); // secured twice is secured once
    adminOk({"user", "add", server, "Eva", "--admin"}, {}, "eva-secret\n");
    adminOk({"user", "add", server, "panel", "--panel"}, {}, "\n");
    expectRefused(admin({"user", "add", server, "CARL"}, {}, "pw\n"),
                  server + ": the user name CARL is taken");

    const std::tuple<const char*, const char*, int> cases[] = {
        {"carl", "UPDATE Booking SET Beskrivelse = 'mine now' WHERE Bookingnr = 2", NoRow},
        {"carl", "DELETE FROM Booking WHERE Bookingnr = 2", NoRow},
        {"carl", "UPDATE Booking SET kontonr = 21 WHERE Bookingnr = 1", Refused},
        {"carl", "INSERT INTO Booking (Bookingnr, Bdato, kontonr) VALUES (3, 47000, 21)", Refused},
        {"carl", "SELECT KontoPass FROM Konti", Refused},
        {"carl", "SELECT KontoPass FROM activekonti", Refused},
        {"carl", "UPDATE lokale SET Lokalenavn = 'Gym'", Refused},
        {"carl", "UPDATE institutionsoplysninger SET arcdel = 0", Refused},
        {"carl", "DELETE FROM Auditlog", Refused},
        {"carl", "UPDATE Auditlog SET summary = 'x'", Refused},
        {"carl", "GRANT vestra_admin TO carl", Refused},
        {"carl", "UPDATE Konti SET admin = -1 WHERE Kontouser = 'carl'", Refused},
        {"carl", "UPDATE Konti SET Kontotlf = '1' WHERE Kontouser = 'dora'", NoRow},
        {"carl", "SELECT vestra_prune_log()", Refused},
        {"carl", "UPDATE Konti SET Kontotlf = '555' WHERE Kontouser = 'carl'", OneRow},
        {"carl", "UPDATE Booking SET Beskrivelse = 'choir practice' WHERE Bookingnr = 1", OneRow},
        {"carl", "SELECT * FROM vestra_archive()", OneRow},
        {"carl", "INSERT INTO Konti (Kontotype, Kontonavn, kontoowner) VALUES ('g', 'Band', 20)",
         OneRow},
        {"carl", "INSERT INTO Konti (Kontotype, Kontonavn, kontoowner) VALUES ('g', 'Fake', 21)",
         Refused},
        {"carl", "INSERT INTO Konti (Kontotype, Kontouser, kontoowner) VALUES ('p', 'x', 20)",
         Refused},
        {"carl", "INSERT INTO Grptilk SELECT ID, 21 FROM Konti WHERE Kontonavn = 'Band'", OneRow},
        {"carl", "INSERT INTO Grptilk (gnr, pnr) VALUES (22, 20)", Refused},
        {"dora", "DELETE FROM Grptilk WHERE pnr = 21", NoRow},
        {"dora", "UPDATE Konti SET Kontonavn = 'Mine' WHERE Kontonavn = 'Band'", NoRow},
        {"carl", "SELECT vestra_add_login(21, 'pw')", Refused},
        {"dora", "SELECT Bookingnr FROM bookingfor WHERE Bookingnr = 1", OneRow},
        {"panel", "SELECT Bookingnr FROM Booking WHERE Bookingnr = 1", OneRow},
        {"panel", "SELECT Kontonavn FROM Konti", Refused},
        {"panel", "UPDATE Booking SET Beskrivelse = 'x'", Refused},
        {"Eva", "SELECT KontoPass FROM Konti", Refused},
        {"Eva", "UPDATE lokale SET Lokalenavn = 'Gym'", OneRow},
        {"Eva", "UPDATE Booking SET Beskrivelse = 'moved' WHERE Bookingnr = 2", OneRow},
    };
    for (const auto& [role, sql, outcome] : cases)
        EXPECT_EQ(runAs(server, role, sql), outcome) << role << ": " << sql;
    EXPECT_EQ(
        rows("SELECT (SELECT string_agg(concat_ws('/', Bookingnr, Beskrivelse, kontonr), ' ' "
             "ORDER BY Bookingnr) FROM Booking) || ' | ' || (SELECT string_agg(concat_ws('/', "
             "Kontouser, admin, Kontotlf), ' ' ORDER BY ID) FROM Konti WHERE ID IN (20, 21))"),
        "1/choir practice/22 2/moved/21 | carl/0/555 dora/0");

    // The server logged carl's change itself, under carl's role, with the old
    // and the new title; the owner's hand on a log row shows in check.
    EXPECT_EQ(rows("SELECT concat_ws('|', account, action, itemkey, summary) FROM Auditlog "
                   "WHERE account = 'carl' AND itemkey = '1'"),
              "carl|edited|1|booking: beskrivelse: \u2068choir\u2069 → \u2068choir practice\u2069");
    expectChainCaught(server);

    // The program takes the server login as the login, and leaves the day's
    // archiving to the server.
    // A room panel's login is nobody's account.
    session().BookingFilePath = as("panel");
    EXPECT_EQ(LoginAsServerRole(session()), ServerLogin::NoAccount);
    EXPECT_FALSE(session().LoginOk);
    Database::closeAll(session().BookingFilePath);
    execOnce(server, {"UPDATE arkiveringsdato SET arkiveringsdato = '2000-01-01'"});
    {
        Database carl = Database::open(as("carl"));
        const ArchiveResult a = ArchiveBookings(carl, QDate::currentDate(), 3, 548, {});
        EXPECT_TRUE(a.ok && a.ran) << a.error.toStdString();
        EXPECT_EQ(carl.scalar("SELECT arkiveringsdato FROM arkiveringsdato").toDate(),
                  QDate::currentDate());
    }
    Database::closeAll(as("carl"));

    // An administrator made staff again loses the rights with the flag.
    adminOk({"user", "admin", server, "Eva", "off"});
    EXPECT_EQ(runAs(server, "Eva", "UPDATE lokale SET Lokalenavn = 'Hall'"), Refused);
    const AdminRun r = admin({"user", "list", server});
    EXPECT_EQ(r.out.filter(QRegularExpression("^(Eva|carl) staff account \\d+$")).size(), 2)
        << r.out.join('|').toStdString();
    adminOk({"user", "remove", server, "Eva"});
    EXPECT_EQ(runAs(server, "Eva", "SELECT 1"), NoLogin);
}

// A store the previous version made, with rows in every table, is brought up
// to date and secured: nothing is lost but the passwords the server now
// keeps, and each active person connects as their own role.
TEST_F(AdminServer, APreviousVersionsStoreSecuredKeepsEveryRowAndLetsEachPersonIn)
{
    buildOlderStore(12);
    execOnce(server,
             {"INSERT INTO Overgruppenavne VALUES (3, 'Rooms', 1)",
              "INSERT INTO lokaliteter VALUES (4, 3, 'Large', 'big ones', 1)",
              "INSERT INTO lokale (lokalenr, lokalinr, Lokalenavn, Gruppeart) VALUES "
              "(6, 4, 'Hall', 1)",
              "INSERT INTO Department VALUES (2, 'Sales')",
              "INSERT INTO opstilling VALUES (3, 'Theatre', 2)",
              "INSERT INTO Homebases VALUES (2, 'Basement', 2)",
              "INSERT INTO Konti (ID, Kontotype, Kontonavn, Kontouser, KontoPass, admin, archived) "
              "VALUES (20, 'p', 'Ann', 'ann', '$argon2id$x', 0, 0), "
              "(21, 'p', 'Bo', 'Bo.Lund', 'plain', -1, 0), (22, 'p', 'Gone', 'gone', 'x', 0, -1), "
              "(23, 'g', 'Choir', NULL, NULL, 0, 0)",
              "INSERT INTO Grptilk VALUES (20, 20), (21, 21), (23, 20)",
              "INSERT INTO Booking (Bookingnr, Beskrivelse, Bdato, Bstart, Bslut, Lokalenr, "
              "kontonr) VALUES (30, 'Concert', 47000, 600, 660, 6, 23)",
              "INSERT INTO Bookingarkiv (Bookingnr, Beskrivelse, Bdato, Lokalenr, kontonr) VALUES "
              "(11, 'Old', 45000, 6, 20)",
              "INSERT INTO Auditlog (whenutc, whenlocal, workstation, account, action, itemkey, "
              "summary) VALUES ('2026-12-01T09:00:00Z', '01-12-2026 10:00', 'desk 1', 'ann', "
              "'created', '30', 'Concert')"});
    // Every table's rows as text, without the columns the new version adds
    // or empties: the passwords (and so the accounts' change counters), the
    // log's hash links and the panels' setting.
    const auto everyRow = [this] {
        const QString rowsOf = "SELECT count(*) || ' ' || coalesce(string_agg((to_jsonb(x) - "
                               "'kontopass' - 'prevhash' - 'rowhash' - 'paneltitles' - "
                               "'rowversion' - 'storeid' - 'timezone')::text, ' ' ORDER BY "
                               "to_jsonb(x)::text), '') FROM %1 x";
        QStringList rows;
        for (const QString& t :
             readOnce(server, "SELECT string_agg(tablename, ' ' ORDER BY tablename) FROM pg_tables "
                              "WHERE schemaname = current_schema() AND tablename NOT IN "
                              "('loginthrottle', 'vestra_schema_version')")
                 .toString()
                 .split(' '))
            rows << t + ": " + readOnce(server, rowsOf.arg(t)).toString();
        return rows;
    };
    const QStringList before = everyRow();
    EXPECT_TRUE(before.filter(QRegularExpression(": 0 $")).isEmpty())
        << before.join('\n').toStdString();

    expectRefused(admin({"secure", server}),
                  QString("%1: schema version 12 is older than this vestra-admin's (%2): run "
                          "vestra-admin upgrade first")
                      .arg(server, QString::number(latest)));
    ASSERT_EQ(admin({"upgrade", server, "--backup", dir.path()}).exitCode, 0);
    expectDone(admin({"secure", server}),
               {"secured " + server, "login role admin (administrator)", "login role ann (staff)",
                "login role Bo.Lund (administrator)"});
    EXPECT_EQ(everyRow(), before);
    // Staff export calendars but may not write the settings those name.
    EXPECT_EQ(readOnce(server, "SELECT count(*) FROM institutionsoplysninger WHERE storeid <> '' "
                               "AND timezone = current_setting('TimeZone')")
                  .toInt(),
              1);

    for (const auto& [role, account, isAdmin] :
         {std::tuple{"ann", 20, false}, std::tuple{"Bo.Lund", 21, true}}) {
        Session& s = session();
        s.BookingFilePath = as(role);
        EXPECT_EQ(LoginAsServerRole(s), ServerLogin::LoggedIn) << role;
        EXPECT_EQ(s.LoginAccountId, account);
        EXPECT_EQ(s.IsAdmin, isAdmin);
        Database::closeAll(s.BookingFilePath);
    }
    EXPECT_EQ(runAs(server, "gone", "SELECT 1"), NoLogin);
}
