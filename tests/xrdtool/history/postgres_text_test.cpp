// What the PostgreSQL engine makes of texts before any server sees them: the
// store's name with its password masked, the passwords scrubbed from
// messages, `?` numbered, the inserts it may copy in bulk, COPY's escaping.
// When gathered rows go out is checked end to end: the series run on both
// engines must give the same answers.

#include "xrdtool/history/postgres_sql.h"
#include "xrdtool/history/store_name.h"

#include <gtest/gtest.h>

#include <string>

namespace xrdtool::history {
namespace {

TEST(HistoryPostgresText, PasswordsAreMaskedWhereverTheUriCarriesThem)
{
    const struct {
        const char* uri;
        const char* masked;
    } cases[] = {
        {"postgresql://ci:s3cret@db.example:5432/hist", "postgresql://ci:***@db.example:5432/hist"},
        {"postgres://ci:s3cret@db/hist?sslmode=require", "postgres://ci:***@db/hist?sslmode=require"},
        {"postgresql://ci@db/hist", "postgresql://ci@db/hist"},
        {"postgresql://db:5432/hist", "postgresql://db:5432/hist"},
        {"postgresql://", "postgresql://"},
        {"postgresql:///hist?host=/run/pg&password=s3cret&user=ci",
         "postgresql:///hist?host=/run/pg&password=***&user=ci"},
        {"postgresql://ci:a@b@db/hist?password=x&password=y",
         "postgresql://ci:***@db/hist?password=***&password=***"},
        {"postgresql://ci:p%40ss@db/h", "postgresql://ci:***@db/h"},
        {"postgresql:///h?passwords=keep", "postgresql:///h?passwords=keep"},
        // A file path is no URI: left as it is, whatever it looks like.
        {"ci:s3cret@host.db", "ci:s3cret@host.db"},
        {"history/postgresql://x:y@z", "history/postgresql://x:y@z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskedName(c.uri), c.masked) << c.uri;
    EXPECT_TRUE(isPostgresUri("postgresql://"));
    EXPECT_TRUE(isPostgresUri("postgres://h/d"));
    EXPECT_FALSE(isPostgresUri("postgresql:/h"));
    EXPECT_FALSE(isPostgresUri("store.db"));
}

TEST(HistoryPostgresText, MessagesNeverEchoAPassword)
{
    const std::string uri = "postgresql://ci:p%40ss-w0rd@db/h?password=other-one";
    const std::vector<std::string> passwords = passwordsIn(uri);
    EXPECT_EQ(passwords, (std::vector<std::string>{"p%40ss-w0rd", "p@ss-w0rd", "other-one"}));
    EXPECT_EQ(scrubbed("bad token \"p%40ss-w0rd\" and p@ss-w0rd, other-one", passwords),
              "bad token \"***\" and ***, ***");
    // Too short to hide without garbling every word.
    EXPECT_EQ(scrubbed("a database", passwordsIn("postgresql://u:a@h/d")), "a database");
    EXPECT_TRUE(passwordsIn("plain.db").empty());
}

TEST(HistoryPostgresText, PlaceholdersAreNumberedOutsideQuotes)
{
    int count = 0;
    EXPECT_EQ(numberedPlaceholders("SELECT a FROM t WHERE b = ? AND c = '?' AND \"d?\" < ?", count),
              "SELECT a FROM t WHERE b = $1 AND c = '?' AND \"d?\" < $2");
    EXPECT_EQ(count, 2);
    std::string many = "VALUES (", numbered = "VALUES (";
    for (int i = 1; i <= 12; ++i) {
        many += i > 1 ? ", ?" : "?";
        numbered += (i > 1 ? ", $" : "$") + std::to_string(i);
    }
    EXPECT_EQ(numberedPlaceholders(many + ")", count), numbered + ")");
    EXPECT_EQ(count, 12);
}

TEST(HistoryPostgresText, OnlyPlainInsertsOfBoundValuesAreCopied)
{
    const std::optional<BulkInsert> spans =
        bulkInsert("INSERT INTO spans (result, first_ord, last_ord, status) VALUES (?, ?, ?, ?)");
    ASSERT_TRUE(spans);
    EXPECT_EQ(spans->table, "spans");
    EXPECT_EQ(spans->columns, "result, first_ord, last_ord, status");
    EXPECT_FALSE(spans->numbered);
    const std::optional<BulkInsert> paths =
        bulkInsert("INSERT INTO paths (series, parent, name) VALUES (?, ?, ?) RETURNING id");
    ASSERT_TRUE(paths);
    EXPECT_TRUE(paths->numbered);
    for (const char* other : {
             "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = "
             "excluded.value",
             "INSERT INTO t (a, b) VALUES (?, 0)",
             "INSERT INTO t (a) SELECT a FROM u",
             "INSERT INTO t (a) VALUES (?) RETURNING a",
             "INSERT INTO \"T\" (a) VALUES (?)",
             "UPDATE spans SET last_ord = ? WHERE result = ?",
             "SELECT id FROM series WHERE name = ?",
         })
        EXPECT_FALSE(bulkInsert(other)) << other;
}

TEST(HistoryPostgresText, CopyRowsEscapeWhatCopySeparatesBy)
{
    CopyRows rows;
    rows.beginRow();
    rows.value("tab\there");
    rows.null();
    rows.value("back\\slash \\N");
    rows.endRow();
    rows.beginRow();
    rows.value("line\nfeed\rreturn");
    rows.value("");
    rows.value("'quote\" ;DROP 100% _x_ \xEF\xBF\xBD");
    rows.endRow();
    EXPECT_EQ(rows.data(),
              "tab\\there\t\\N\tback\\\\slash \\\\N\n"
              "line\\nfeed\\rreturn\t\t'quote\" ;DROP 100% _x_ \xEF\xBF\xBD\n");
    rows.clear();
    EXPECT_EQ(rows.data(), "");
}

TEST(HistoryPostgresText, LibpqMessagesBecomeOneLine)
{
    EXPECT_EQ(
        oneLine("connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or "
                "directory\n\tIs the server running locally and accepting connections on that socket?\n"),
        "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or directory");
    EXPECT_EQ(oneLine("FATAL:  database \"x\" does not exist.\n"), "FATAL: database \"x\" does not exist");
    EXPECT_EQ(oneLine(""), "the server gave no reason");
    EXPECT_EQ(oneLine(nullptr), "the server gave no reason");
}

} // namespace
} // namespace xrdtool::history
