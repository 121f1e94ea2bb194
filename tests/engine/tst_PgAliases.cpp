// Server aliases: the alias file with the new keys, the settings composed for libpq from them,
// passwords kept out of the file, and the tabvale-aliases tool. No server is needed.
#include "tests/support/TestEnvironment.h"
#include "engine/AliasRegistry.h"
#include "engine/EngineError.h"
#include "engine/PgConnectionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

QByteArray fileText()
{
    QFile f(AliasRegistry::aliasFilePath());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QByteArray &text)
{
    QFile f(AliasRegistry::aliasFilePath());
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

Alias serverAlias(const QString &name, const QString &service, const QString &connInfo)
{
    Alias a;
    a.name = name;
    a.driver = QStringLiteral("PGSQL");
    a.service = service;
    a.connInfo = connInfo;
    return a;
}

} // namespace

class PgAliasesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void serverAliasesSurviveTheFile_data();
    void serverAliasesSurviveTheFile();
    void sqliteAliasesAreWrittenAsBefore();
    void settingsPassThroughWithTabvalesAdded_data();
    void settingsPassThroughWithTabvalesAdded();
    void anAliasWithAPasswordOrNoServerIsRefused_data();
    void anAliasWithAPasswordOrNoServerIsRefused();
    void theToolAddsAndListsServerAliases();
};

void PgAliasesTest::init()
{
    writeFile("[Local]\nDriver=SQLITE\nPath=/local.sqlite\n");
}

void PgAliasesTest::serverAliasesSurviveTheFile_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("connInfo");
    QTest::newRow("service") << "pictures" << QString();
    QTest::newRow("URI with TLS settings")
        << QString()
        << "postgresql://anna@db.example.com:5433/pics?sslmode=verify-full"
           "&sslrootcert=/etc/ssl/my%20ca.pem";
    QTest::newRow("key/value with quotes and spaces")
        << QString() << "host='/run/my sockets' dbname='photo \\'archive\\'' user=anna";
    QTest::newRow("service and settings") << "pictures"
                                          << "dbname=other sslmode=require";
    QTest::newRow("line breaks, tabs and backslashes")
        << "a\\b"
        << "options='-c search_path=x\\\\\ty' application_name='two\nlines'";
}

void PgAliasesTest::serverAliasesSurviveTheFile()
{
    QFETCH(QString, service);
    QFETCH(QString, connInfo);
    AliasRegistry::add(serverAlias(QStringLiteral("Server"), service, connInfo));
    Alias last;
    last.name = QStringLiteral("Last");
    last.path = QStringLiteral("/last.sqlite");
    AliasRegistry::add(last);

    const QList<Alias> read = AliasRegistry::load();
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[1].name, QStringLiteral("Server"));
    QVERIFY(read[1].isServer());
    QCOMPARE(read[1].service, service);
    QCOMPARE(read[1].connInfo, connInfo);
    QVERIFY(read[1].path.isEmpty());
    QCOMPARE(read[2].path, QStringLiteral("/last.sqlite"));
    QVERIFY(!read[2].isServer());
}

void PgAliasesTest::sqliteAliasesAreWrittenAsBefore()
{
    AliasRegistry::add(serverAlias(QStringLiteral("Server"), QStringLiteral("pictures"), {}));
    QCOMPARE(fileText(),
        QByteArray("# Tabvale's database aliases, in the order Tabvale lists them.\n"
                   "\n[Local]\nDriver=SQLITE\nPath=/local.sqlite\n"
                   "\n[Server]\nDriver=PGSQL\nService=pictures\n"));
}

void PgAliasesTest::settingsPassThroughWithTabvalesAdded_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("connInfo");
    QTest::addColumn<QStringList>("expected"); // keyword=value, each exactly once
    const QStringList tabvale
        = {"application_name=Tabvale", "connect_timeout=10", "client_encoding=UTF8"};
    QTest::newRow("TLS settings untouched")
        << QString() << "host=db.example.com sslmode=verify-full sslrootcert=/etc/ca.pem"
        << QStringList {"host=db.example.com", "sslmode=verify-full", "sslrootcert=/etc/ca.pem"}
            + tabvale;
    QTest::newRow("URI read into settings")
        << QString() << "postgresql://anna@db.example.com:5433/pics?sslmode=require"
        << QStringList {"user=anna", "host=db.example.com", "port=5433", "dbname=pics",
               "sslmode=require"}
            + tabvale;
    QTest::newRow("the user's name and timeout kept")
        << QString() << "host=h application_name=Archive connect_timeout=3 client_encoding=LATIN1"
        << QStringList {"application_name=Archive", "connect_timeout=3", "client_encoding=UTF8"};
    QTest::newRow("service") << "pictures" << QString()
                             << QStringList {"service=pictures"} + tabvale;
}

void PgAliasesTest::settingsPassThroughWithTabvalesAdded()
{
    QFETCH(QString, service);
    QFETCH(QString, connInfo);
    QFETCH(QStringList, expected);
    const PgConnectionInfo info
        = PgConnectionInfo::fromAlias(serverAlias(QStringLiteral("S"), service, connInfo));
    QStringList settings;
    for (const auto &[keyword, value] : info.settings())
        settings << QString::fromUtf8(keyword + '=' + value);
    for (const QString &e : expected)
        QVERIFY2(settings.count(e) == 1, qPrintable(settings.join(u" | ")));
    QCOMPARE(info.statementTimeout(), PgConnectionInfo::DefaultStatementTimeout);
}

void PgAliasesTest::anAliasWithAPasswordOrNoServerIsRefused_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("connInfo");
    QTest::addColumn<QString>("words");
    QTest::newRow("password setting") << QString() << "host=h password=s3cret"
                                      << "~/.pgpass";
    QTest::newRow("password in the URI") << QString() << "postgresql://anna:s3cret@h/db"
                                         << "~/.pgpass";
    QTest::newRow("unreadable settings") << QString() << "host=h 'unclosed"
                                         << "cannot be read";
    QTest::newRow("unknown setting") << QString() << "host=h colour=blue"
                                     << "cannot be read";
    QTest::newRow("no server at all") << QString() << QString() << "names no server";
}

void PgAliasesTest::anAliasWithAPasswordOrNoServerIsRefused()
{
    QFETCH(QString, service);
    QFETCH(QString, connInfo);
    QFETCH(QString, words);
    const QByteArray before = fileText();
    try {
        AliasRegistry::add(serverAlias(QStringLiteral("Server"), service, connInfo));
        QFAIL("added");
    } catch (const EngineError &e) {
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"“Server”"), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(u"s3cret"), qPrintable(e.message()));
    }
    QCOMPARE(fileText(), before);
}

void PgAliasesTest::theToolAddsAndListsServerAliases()
{
    const auto run = [](const QStringList &args, QString *output = nullptr) {
        QProcess tool;
        // An English locale: the texts below are the tool's English ones.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(TABVALE_ALIASES_TOOL), args);
        if (!tool.waitForFinished(30000))
            return -1;
        if (output)
            *output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    };
    const QString uri = QStringLiteral("postgresql://anna@db.example.com/pics?sslmode=verify-full");
    QCOMPARE(run({QStringLiteral("add"), QStringLiteral("Shared pictures"), uri}), 0);
    QCOMPARE(run({QStringLiteral("add"), QStringLiteral("By service"), QStringLiteral("--service"),
                 QStringLiteral("pictures")}),
        0);
    QCOMPARE(run({QStringLiteral("add"), QStringLiteral("By settings"),
                 QStringLiteral("--conninfo"), QStringLiteral("host=/run/pg dbname=pics")}),
        0);
    QString output;
    QCOMPARE(run({QStringLiteral("add"), QStringLiteral("Secret"),
                     QStringLiteral("postgresql://anna:s3cret@db.example.com/pics")},
                 &output),
        1);
    QVERIFY2(output.contains(u"~/.pgpass") && !output.contains(u"s3cret"), qPrintable(output));
    QCOMPARE(run({QStringLiteral("list")}, &output), 0);
    QCOMPARE(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({QStringLiteral("Local\tSQLITE\t/local.sqlite"),
            QStringLiteral("Shared pictures\tPGSQL\t") + uri,
            QStringLiteral("By service\tPGSQL\tservice=pictures"),
            QStringLiteral("By settings\tPGSQL\thost=/run/pg dbname=pics")}));
    QCOMPARE(AliasRegistry::find(QStringLiteral("Shared pictures")).connInfo, uri);
    // A photo archive on a server keeps its files as they are, like a file added by the tool.
    for (const QString &name : {QStringLiteral("Shared pictures"), QStringLiteral("By service"),
             QStringLiteral("By settings")})
        QCOMPARE(AliasRegistry::pictureForm(AliasRegistry::find(name)), PictureForm::File);
}

TABVALE_TEST_MAIN(PgAliasesTest, QCoreApplication)
#include "tst_PgAliases.moc"
