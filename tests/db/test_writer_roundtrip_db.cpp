// The schema-to-script writer on real servers.
//
// PostgreSQL: a database built from a script is written out by `varnel extract --db`, the
// written script builds a second, empty database, and `pg_dump --schema-only` of the two must
// be the same; likewise for the script read by the script extractor and written by the writer.
// Schema forms the object model does not hold (sequences of their own, expression indexes,
// enum types, transition tables, a second object of one name in another schema) are named by
// the extraction, never left out in silence.
//
// Roles and grants (PostgreSQL and MariaDB): roles and grants made in code are written by the
// writer together with the tables of a script and run on the server; an update script of the
// comparer then revokes and grants again, and takes back a grant of ALL. Each step is checked
// in the server's own records. Roles belong to the whole server: their names carry the process
// id, and they are dropped at the end, also after a failed test.
//
// The servers are found through QEL_PG_* and QEL_MY_* (scripts/dbservers.sh env). Scripts run
// through psql and the mariadb client, as a user of the example program would run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Text.h"
#include "db_servers.h"
#include "pg_dump_util.h"
#include "qelCompObj.h"
#include "qelComp_Rol.h"
#include "qelDBStructure.h"
#include "qelMySQLDatabaseExtract.h"
#include "qelMySQLScriptExtract.h"
#include "qelPGDatabaseExtract.h"
#include "qelPGScriptExtract.h"
#include "qelSQL_Exec.h"
#include "qelVarnel.h"

using namespace qel;
using namespace qel::testing;

namespace {

using TLines = std::vector<std::string>;

const std::string Program = QEL_VARNEL_PROGRAM;
const std::string SourceDatabase = "qel_wrt_source";
const std::string RebuiltDatabase = "qel_wrt_rebuilt";
const std::string GrantDatabase = "qel_wrt_grants";

/// Tables, keys of every kind, indexes, views over two schemas, comments over several lines,
/// serial columns, a domain with its check, functions and a trigger.
const char* const SchemaScript = R"SQL(
create schema sales;
comment on schema sales is 'the sales side';
create domain posint as integer check (value > 0);
create domain sales.code3 as char(3) not null default 'AAA';
create table customer (
  id serial primary key,
  big_id bigserial,
  name varchar(40) not null,
  code char(3),
  note text default '',
  amount numeric(12, 2) default 0,
  active boolean not null default true,
  born date,
  created timestamp with time zone default now(),
  tags text[],
  qty posint,
  constraint customer_code_name unique (code, name)
);
comment on table customer is 'people
who buy';
comment on column customer.name is 'full ''name''';
create table sales.orders (
  id integer not null primary key,
  customer_id integer references customer (id) on delete set null on update cascade,
  placed timestamp without time zone,
  qty integer constraint qty_positive check (qty > 0),
  cust_code char(3),
  cust_name varchar(40),
  changed timestamp,
  constraint orders_customer_code foreign key (cust_code, cust_name)
    references customer (code, name) on delete cascade,
  check (placed is not null or qty is null)
);
create unique index customer_name_upper on customer (name, code desc);
create index orders_placed on sales.orders (placed) include (qty);
create view customer_names as select id, name from customer;
comment on view customer_names is 'names only';
create view sales.big_orders as
  select o.id, c.name from sales.orders o join customer c on c.id = o.customer_id
  where o.qty > 10;
create function sales.touch() returns trigger language plpgsql as $$
begin
  new.changed := now();
  return new;
end;
$$;
create trigger orders_touch before insert or update on sales.orders
  for each row execute function sales.touch();
create function add_one(a integer) returns integer language sql immutable as $$ select a + 1 $$;
comment on function add_one(integer) is 'adds one';
create type pair as (x integer, y text);
create table pairs (id integer primary key, p pair, ps pair[]);
)SQL";

/// A schema form of its own database.
struct TFormCase {
  std::string Name, Script;
  /// For a form the object model does not hold: what the extraction must say about it (an
  /// information message, never silence).
  std::string Said;
};

void PrintTo(const TFormCase& C, std::ostream* OS) {
  *OS << C.Name;
}

/// Forms that rebuild the same schema.
const TFormCase CarriedForms[] = {
    {"TypeOfAnotherSchema",
     "create schema sales;\n"
     "create type sales.pair as (x integer, y text);\n"
     "create table pairs (id integer primary key, p sales.pair);\n",
     ""},
    {"DomainOfAnotherSchema",
     "create schema sales;\n"
     "create domain sales.code3 as char(3);\n"
     "create table item (id integer primary key, code sales.code3);\n",
     ""},
    {"RoutineTypesOfAnotherSchema",
     "create schema s1;\n"
     "create domain s1.d as integer;\n"
     "create type s1.comp as (a integer);\n"
     "create table s1.t (a s1.d, c s1.comp);\n"
     "create function s1.arr(a integer[]) returns s1.d[] language sql as $$select null::s1.d[]$$;\n"
     "create function s1.tz(x s1.d) returns s1.comp language sql as $$select row(1)::s1.comp$$;\n",
     ""},
};

/// Forms the object model does not hold: the extraction names each one.
const TFormCase FormsNotCarried[] = {
    {"FreeSequence",
     "create sequence ticket_seq start with 100 increment by 5;\n"
     "create table ticket (id integer default nextval('ticket_seq'), note text);\n",
     "warning: Sequence public.ticket_seq passed over: a sequence is read only as the serial "
     "column that owns it."},
    {"SequenceOfItsOwn",
     "create schema sales;\n"
     "create sequence sales.order_no;\n"
     "create table item (id serial primary key);\n",
     "warning: Sequence sales.order_no passed over: a sequence is read only as the serial "
     "column that owns it."},
    {"ExpressionIndex",
     "create table person (id integer primary key, name text, active boolean);\n"
     "create index person_lower on person (lower(name));\n",
     "info: Index person_lower of table person has an expression or a condition, passed over."},
    {"EnumType", "create type mood as enum ('sad', 'ok', 'happy');\n",
     "info: Enum type public.mood passed over."},
    {"SameNameInTwoSchemas",
     "create schema s2;\n"
     "create domain code as integer;\n"
     "create domain s2.code as text;\n",
     "warning: Domain s2.code passed over: an object of that name was read already in another "
     "schema."},
    {"TriggerWithTransitionTables",
     "create table t (id integer);\n"
     "create function f() returns trigger language plpgsql as $$begin return null; end$$;\n"
     "create trigger tr after insert on t referencing new table as nt\n"
     "  for each statement execute function f();\n",
     "info: Trigger tr of t has transition tables, passed over."},
};

// ---------------------------------------------------------------------------------------------
// Shell, psql, mariadb and pg_dump

/// Standard output alone: the script the program writes there.
int ShellStdout(const std::string& Command, std::string& Output) {
  return Shell(Command + " 2>/dev/null", Output);
}

void WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

std::string TempFile(const std::string& Name) {
  return ::testing::TempDir() + "/qel_wrt_" + std::to_string(::getpid()) + "_" + Name;
}

/// Each "\r\n" as "\n": what a script file of this host holds. Written with "\r\n", a line
/// break inside a string literal (a description over several lines) would reach the server
/// with its carriage return.
std::string HostLineBreaks(const std::string& Text) {
  return StringReplace(Text, "\r\n", "\n", true, false);
}

std::string PgURI(const std::string& Database) {
  return "postgresql://" + Env("QEL_PG_USER") + ":" + Env("QEL_PG_PASSWORD") + "@" +
         Env("QEL_PG_HOST") + ":" + Env("QEL_PG_PORT") + "/" + Database;
}

std::string MyURI(const std::string& Database) {
  return "mysql://" + Env("QEL_MY_USER") + ":" + Env("QEL_MY_PASSWORD") + "@" + Env("QEL_MY_HOST") +
         ":" + Env("QEL_MY_PORT") + "/" + Database;
}

/// Runs a script file in a MariaDB database, stopping at the first error.
int Mariadb(const std::string& Database, const std::string& File, std::string& Output) {
  return Shell("mariadb --no-defaults -h " + ShellQuoted(Env("QEL_MY_HOST")) + " -P " +
                   ShellQuoted(Env("QEL_MY_PORT")) + " -u " + ShellQuoted(Env("QEL_MY_USER")) +
                   " -p" + ShellQuoted(Env("QEL_MY_PASSWORD")) + " " + ShellQuoted(Database) +
                   " < " + ShellQuoted(File),
               Output);
}

/// Empty when the two databases dump the same schema, else what differs.
std::string CompareDumps(const std::string& Expected, const std::string& Actual) {
  std::string Failure;
  const TLines E = DumpSchema(Expected, Failure);
  if (!Failure.empty()) return Failure;
  const TLines A = DumpSchema(Actual, Failure);
  if (!Failure.empty()) return Failure;
  if (E == A) return std::string();
  return "Only in " + Expected + ":\n" + Missing(E, A) + "Only in " + Actual + ":\n" +
         Missing(A, E);
}

/// The whole-schema script of a PostgreSQL or MySQL script text, as the writer makes it from
/// what the script extractor read.
std::string WriterScript(TDatabaseType DB, const std::string& Script, std::string& Failure) {
  TDBStructure Holder(nullptr);
  std::unique_ptr<TCustomScriptExtract> Ex;
  if (DB == dbPostgreSQL)
    Ex = std::make_unique<TPGScriptExtract>(nullptr);
  else
    Ex = std::make_unique<TMySQLScriptExtract>(nullptr);
  Ex->SetDBStructure(&Holder);
  TLines Errors;
  Ex->SetOnErrorMessage([&](TObject*, const std::string& T) { Errors.push_back(T); });
  TStringList Lines;
  Lines.SetText(Script);
  if (!Ex->ExtractDatabase(Lines) || !Errors.empty()) {
    Failure = "the script extractor failed: " + ::testing::PrintToString(Errors);
    return std::string();
  }
  TStringList Out;
  Holder.GetMetadata()->ExtractMetadata(Out);
  return Out.GetText();
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL round trip

class PGWriterRoundTrip : public TPGToolSuite<> {
 protected:
  static void TearDownTestSuite() { DropAndDisconnect({SourceDatabase, RebuiltDatabase}); }
  void SetUp() override { ASSERT_TRUE(Reach.empty()) << Reach; }

  /// Builds the source database from Script, writes it out with `varnel extract`, runs what was
  /// written on an empty database; the reason it failed, empty when both dump the same.
  static std::string RoundTrip(const std::string& Name, const std::string& Script) {
    FreshDatabase(SourceDatabase);
    FreshDatabase(RebuiltDatabase);
    const std::string ScriptFile = TempFile(Name + "_source.sql");
    const std::string Written = TempFile(Name + "_written.sql");
    WriteFile(ScriptFile, Script);
    std::string Out;
    if (Psql(SourceDatabase, ScriptFile, Out) != 0) return "the source script failed: " + Out;
    if (Shell(ShellQuoted(Program) + " extract --db " + ShellQuoted(PgURI(SourceDatabase)) +
                  " --output " + ShellQuoted(Written),
              Out) != 0)
      return "varnel extract failed: " + Out;
    if (Psql(RebuiltDatabase, Written, Out) != 0)
      return "the written script failed: " + Out + "\nWritten script:\n" + ReadFile(Written);
    const std::string Differs = CompareDumps(SourceDatabase, RebuiltDatabase);
    if (Differs.empty()) return std::string();
    return "the rebuilt database differs.\n" + Differs + "Written script:\n" + ReadFile(Written);
  }
};

TEST_F(PGWriterRoundTrip, ExtractedDatabaseRebuildsTheSameSchema) {
  const std::string Failure = RoundTrip("schema", SchemaScript);
  EXPECT_TRUE(Failure.empty()) << Failure;
  // The forms that went wrong before, asked of the rebuilt database itself: a domain keeps its
  // check and its schema, and a description over two lines comes back without a carriage
  // return.
  TServerConnection Rebuilt(PgServer);
  ASSERT_TRUE(Rebuilt.Configure().empty());
  Rebuilt.C->GetConnectionOptions().SetDatabaseName(RebuiltDatabase);
  Rebuilt.C->SetConnected(true);
  ASSERT_TRUE(Rebuilt.C->GetConnected()) << Rebuilt.C->GetLastError();
  EXPECT_EQ(Rebuilt.Column("select pg_catalog.pg_get_constraintdef(k.oid) from "
                           "pg_catalog.pg_constraint k join pg_catalog.pg_type t on t.oid = "
                           "k.contypid where t.typname = 'posint'"),
            TLines{"CHECK ((VALUE > 0))"});
  EXPECT_EQ(Rebuilt.Column("select n.nspname from pg_catalog.pg_type t join "
                           "pg_catalog.pg_namespace n on n.oid = t.typnamespace where t.typname "
                           "= 'code3'"),
            TLines{"sales"});
  EXPECT_EQ(Rebuilt.Column("select pg_catalog.obj_description('public.customer'::regclass, "
                           "'pg_class')"),
            TLines{"people\nwho buy"});
}

TEST_F(PGWriterRoundTrip, WriterScriptOfAScriptBuildsTheScriptsSchema) {
  FreshDatabase(SourceDatabase);
  FreshDatabase(RebuiltDatabase);
  // The script parser reads no INCLUDE columns of an index yet.
  std::string Script = SchemaScript;
  const std::string Include = " include (qty)";
  Script.erase(Script.find(Include), Include.size());
  const std::string ScriptFile = TempFile("direct_source.sql");
  WriteFile(ScriptFile, Script);
  std::string Out;
  ASSERT_EQ(Psql(SourceDatabase, ScriptFile, Out), 0) << Out;
  std::string Failure;
  const std::string Written = WriterScript(dbPostgreSQL, Script, Failure);
  ASSERT_TRUE(Failure.empty()) << Failure;
  const std::string WrittenFile = TempFile("direct_written.sql");
  WriteFile(WrittenFile, HostLineBreaks(Written));
  ASSERT_EQ(Psql(RebuiltDatabase, WrittenFile, Out), 0) << Out << "\nWritten script:\n" << Written;
  const std::string Differs = CompareDumps(SourceDatabase, RebuiltDatabase);
  EXPECT_TRUE(Differs.empty()) << Differs << "Written script:\n" << Written;
}

class PGWriterForms : public PGWriterRoundTrip, public ::testing::WithParamInterface<TFormCase> {};

TEST_P(PGWriterForms, RebuildTheSameSchema) {
  const TFormCase& C = GetParam();
  const std::string Failure = RoundTrip(C.Name, C.Script);
  EXPECT_TRUE(Failure.empty()) << Failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, PGWriterForms, ::testing::ValuesIn(CarriedForms),
                         [](const ::testing::TestParamInfo<TFormCase>& I) { return I.param.Name; });

class PGWriterFormsNotCarried : public PGWriterRoundTrip,
                                public ::testing::WithParamInterface<TFormCase> {};

TEST_P(PGWriterFormsNotCarried, AreNamedByTheExtraction) {
  const TFormCase& C = GetParam();
  FreshDatabase(SourceDatabase);
  const std::string ScriptFile = TempFile(C.Name + "_source.sql");
  WriteFile(ScriptFile, C.Script);
  std::string Out;
  ASSERT_EQ(Psql(SourceDatabase, ScriptFile, Out), 0) << Out;
  const std::string Written = TempFile(C.Name + "_written.sql");
  EXPECT_EQ(Shell(ShellQuoted(Program) + " extract --db " + ShellQuoted(PgURI(SourceDatabase)) +
                      " --output " + ShellQuoted(Written),
                  Out),
            0)
      << Out;
  EXPECT_NE(Out.find(C.Said), std::string::npos) << Out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PGWriterFormsNotCarried, ::testing::ValuesIn(FormsNotCarried),
                         [](const ::testing::TestParamInfo<TFormCase>& I) { return I.param.Name; });

// ---------------------------------------------------------------------------------------------
// The extract command's failures

class ExtractCommand : public PGWriterRoundTrip {};

TEST_F(ExtractCommand, WritesToStandardOutputWithTheDatabaseHeader) {
  FreshDatabase(SourceDatabase);
  std::string Out;
  ASSERT_EQ(ShellStdout(
                ShellQuoted(Program) + " extract --db=" + ShellQuoted(PgURI(SourceDatabase)), Out),
            0);
  EXPECT_EQ(Out.rfind("/* Database: " + SourceDatabase + " */\n", 0), 0u) << Out;
  EXPECT_EQ(Out.find('\r'), std::string::npos) << "lines end in LF on this host";
}

TEST_F(ExtractCommand, AnOutputThatCannotBeWrittenIsAnError) {
  FreshDatabase(SourceDatabase);
  const std::string Extract =
      ShellQuoted(Program) + " extract --db " + ShellQuoted(PgURI(SourceDatabase)) + " --output ";
  std::string Out;
  EXPECT_EQ(Shell(Extract + ShellQuoted(::testing::TempDir()), Out), 1);
  EXPECT_NE(Out.find("is a directory"), std::string::npos) << Out;
  const std::string Nowhere = TempFile("no_such_dir") + "/x.sql";
  EXPECT_EQ(Shell(Extract + ShellQuoted(Nowhere), Out), 1);
  EXPECT_NE(Out.find("varnel extract: error: cannot write " + Nowhere), std::string::npos) << Out;
}

TEST_F(ExtractCommand, AnOutputThatIsAPipeIsWrittenAndStaysAPipe) {
  // A file renamed over a pipe or a device (/dev/null) would replace it: such an output is
  // written as it stands.
  FreshDatabase(SourceDatabase);
  const std::string Fifo = TempFile("pipe");
  const std::string Copy = TempFile("pipe_copy.sql");
  std::filesystem::remove(Fifo);
  std::string Out;
  ASSERT_EQ(Shell("mkfifo " + ShellQuoted(Fifo), Out), 0) << Out;
  EXPECT_EQ(Shell("timeout 60 cat " + ShellQuoted(Fifo) + " > " + ShellQuoted(Copy) + " & " +
                      ShellQuoted(Program) + " extract --db " + ShellQuoted(PgURI(SourceDatabase)) +
                      " --output " + ShellQuoted(Fifo) + "; wait",
                  Out),
            0)
      << Out;
  EXPECT_TRUE(std::filesystem::is_fifo(Fifo));
  EXPECT_EQ(ReadFile(Copy).rfind("/* Database: " + SourceDatabase + " */\n", 0), 0u);
  std::filesystem::remove(Fifo);
}

TEST_F(ExtractCommand, RefusedConnectionFailsAndLeavesTheOutputFileAlone) {
  // Port 1 of the loopback address: nothing listens there, the connection is refused.
  const std::string URI = "postgresql://qel:qel@127.0.0.1:1/" + SourceDatabase;
  // A folder of this test's own, so that only what this run leaves there is looked at.
  std::string Own = ::testing::TempDir() + "qel_wrt_refused_XXXXXX";
  ASSERT_NE(mkdtemp(Own.data()), nullptr);
  const std::string Kept = Own + "/kept.sql";
  WriteFile(Kept, "earlier content\n");
  std::string Out;
  EXPECT_EQ(Shell(ShellQuoted(Program) + " extract --db " + ShellQuoted(URI) + " --output " +
                      ShellQuoted(Kept),
                  Out),
            1)
      << Out;
  // Said in a user's words, without the class and method the message came from.
  EXPECT_NE(Out.find("varnel extract: error: Cannot connect to "), std::string::npos) << Out;
  EXPECT_EQ(ReadFile(Kept), "earlier content\n");
  const std::string Fresh = Own + "/never.sql";
  EXPECT_EQ(Shell(ShellQuoted(Program) + " extract --db " + ShellQuoted(URI) + " -o " +
                      ShellQuoted(Fresh),
                  Out),
            1);
  EXPECT_FALSE(std::filesystem::exists(Fresh));
  // Nothing of the temporary file is left beside the output either.
  for (const auto& E : std::filesystem::directory_iterator(Own))
    EXPECT_EQ(E.path().filename().string().find(".varnel-"), std::string::npos) << E.path();
  std::filesystem::remove_all(Own);
}

TEST_F(ExtractCommand, UnknownSchemesAreBadArgumentsAndUnreachableServersFailures) {
  std::string Out;
  EXPECT_EQ(Shell(ShellQuoted(Program) + " extract --db ftp://u:p@h:21/x", Out), 2);
  EXPECT_NE(Out.find("unknown scheme \"ftp\""), std::string::npos) << Out;
  // A Firebird server that cannot be reached is a failed run, not a bad argument.
  EXPECT_EQ(Shell(ShellQuoted(Program) + " extract --db firebird://u:p@h:3050/x.fdb", Out), 1);
  EXPECT_NE(Out.find("Cannot connect"), std::string::npos) << Out;
  EXPECT_EQ(Shell(ShellQuoted(Program) + " extract", Out), 2);
  EXPECT_NE(Out.find("--db is required"), std::string::npos) << Out;
  EXPECT_EQ(
      Shell(ShellQuoted(Program) + " extract --db " + ShellQuoted(PgURI("x")) + " --bogus", Out),
      2);
  EXPECT_EQ(Shell(ShellQuoted(Program) + " extract --help", Out), 0);
  EXPECT_NE(Out.find("Usage: varnel extract --db URI [--output FILE]"), std::string::npos);
  EXPECT_EQ(Shell(ShellQuoted(Program) + " --help", Out), 0);
  EXPECT_NE(Out.find("extract"), std::string::npos);
}

/// Tables with keys of every kind the MySQL catalog extractor reads, an index, a table comment
/// and a view.
const char* const MySQLSchemaScript = R"SQL(
create table customer (
  id integer not null auto_increment primary key,
  name varchar(40) not null,
  code char(3),
  note text,
  amount decimal(12,2) default 0,
  born date,
  created timestamp default current_timestamp,
  unique key customer_code (code, name)
) comment 'people who buy';
create table orders (
  id integer not null primary key,
  customer_id integer,
  qty integer,
  constraint fk_orders_customer foreign key (customer_id) references customer (id)
    on delete set null
);
create index orders_qty on orders (qty);
create view customer_names as select id, name from customer;
)SQL";

/// mysqldump --no-data of Database, its comment lines, version-gated lines and blank lines
/// dropped; the reason in Failure when it failed.
std::string MySQLDump(const std::string& Database, std::string& Failure) {
  std::string Dump;
  if (Shell("mysqldump --no-defaults --no-data --skip-comments --skip-dump-date -h " +
                ShellQuoted(Env("QEL_MY_HOST")) + " -P " + ShellQuoted(Env("QEL_MY_PORT")) +
                " -u " + ShellQuoted(Env("QEL_MY_USER")) + " -p" +
                ShellQuoted(Env("QEL_MY_PASSWORD")) + " " + ShellQuoted(Database),
            Dump) != 0) {
    Failure = "mysqldump " + Database + " failed: " + Dump;
    return "";
  }
  std::string R;
  std::istringstream In(Dump);
  for (std::string L; std::getline(In, L);)
    if (!L.empty() && L.rfind("/*", 0) != 0 && L.rfind("--", 0) != 0) R += L + "\n";
  return R;
}

TEST(ExtractCommandMySQL, ExtractedDatabaseRebuildsTheSameTables) {
  TServerConnection My(MyServer);
  const std::string Reach = My.Connect();
  ASSERT_TRUE(Reach.empty()) << Reach;
  const std::string Source = "qel_wrt_my_source", Rebuilt = "qel_wrt_my_rebuilt";
  for (const std::string& D : {Source, Rebuilt}) {
    My.Exec("drop database if exists " + D);
    My.Exec("create database " + D);
  }
  const std::string ScriptFile = TempFile("my_source.sql");
  WriteFile(ScriptFile, MySQLSchemaScript);
  std::string Out, Written, Failure;
  ASSERT_EQ(Mariadb(Source, ScriptFile, Out), 0) << Out;
  ASSERT_EQ(
      ShellStdout(ShellQuoted(Program) + " extract --db " + ShellQuoted(MyURI(Source)), Written), 0)
      << Written;
  // The script names the database it was read from; an empty one takes it without that line.
  const std::string Use = "USE `" + Source + "`;\n";
  ASSERT_EQ(Written.rfind(Use, 0), 0u) << Written;
  const std::string WrittenFile = TempFile("my_written.sql");
  WriteFile(WrittenFile, Written.substr(Use.size()));
  ASSERT_EQ(Mariadb(Rebuilt, WrittenFile, Out), 0) << Out << "\nWritten script:\n" << Written;
  const std::string Expected = MySQLDump(Source, Failure);
  const std::string Actual = MySQLDump(Rebuilt, Failure);
  ASSERT_TRUE(Failure.empty()) << Failure;
  EXPECT_EQ(Actual, Expected) << "Written script:\n" << Written;
  for (const std::string& D : {Source, Rebuilt}) My.ExecIgnoringError("drop database " + D);
}

// ---------------------------------------------------------------------------------------------
// Roles and grants

/// The tables the grants are on.
const char* const GrantTablesPG =
    "create table item (id integer not null primary key, name text, price numeric(8, 2));\n"
    "create table stock (id integer not null primary key, qty integer);\n";
const char* const GrantTablesMy =
    "create table item (id integer not null primary key, name varchar(20), price "
    "decimal(8, 2));\n"
    "create table stock (id integer not null primary key, qty integer);\n";

TRolData* AddPrincipal(TObjs& Objs, const std::string& Name, TUserType Type) {
  auto* R = new TRolData(&Objs);
  R->SetObjName(Name);
  R->UserType = Type;
  EXPECT_TRUE(Objs.AddObj(R));
  return R;
}

TGntData* AddGrant(TObjs& Objs, std::int32_t ObjType, const std::string& Obj,
                   const std::string& Grantee, std::initializer_list<TGrantPrivilege> Privs,
                   std::initializer_list<const char*> Columns = {}) {
  auto* G = new TGntData(&Objs);
  G->ObjectType = ObjType;
  G->ObjectName = Obj;
  G->GranteeName = Grantee;
  for (TGrantPrivilege P : Privs) G->Privileges.Include(P);
  for (const char* C : Columns) G->Fields.Add(C);
  EXPECT_TRUE(Objs.AddObj(G));
  return G;
}

/// Unique names of the roles of one run.
struct TRoleNames {
  std::string Reader, Clerk, Auditor;
  explicit TRoleNames(const std::string& Prefix) {
    const std::string Id = std::to_string(::getpid());
    Reader = Prefix + Id + "_reader";
    Clerk = Prefix + Id + "_clerk";
    Auditor = Prefix + Id + "_auditor";
  }
  TLines All() const { return {Clerk, Auditor, Reader}; }
};

/// The grants of the first state: reader may read and add items, change their names, and read
/// stock with the grant option; clerk is a member of reader and holds every privilege on stock.
void FirstGrants(TObjs& Objs, const TRoleNames& N, bool PG) {
  AddPrincipal(Objs, N.Reader, usrRol);
  AddPrincipal(Objs, N.Clerk, PG ? usrUsr : usrRol);
  AddGrant(Objs, 0, "item", N.Reader, {gntSelect, gntInsert});
  AddGrant(Objs, 0, "item", N.Reader, {gntUpdate}, {"name"});
  AddGrant(Objs, 13, N.Reader, N.Clerk, {});
  AddGrant(Objs, 0, "stock", N.Reader, {gntSelect})->GrantOption = 1;
  AddGrant(Objs, 0, "stock", N.Clerk, {gntSelect, gntInsert, gntUpdate, gntDelete, gntReferences});
}

/// The second state: reader may read and delete items, no longer insert, and has nothing on
/// stock; the grant of everything to clerk is gone; a new role auditor may read items.
void SecondGrants(TObjs& Objs, const TRoleNames& N, bool PG) {
  AddPrincipal(Objs, N.Reader, usrRol);
  AddPrincipal(Objs, N.Clerk, PG ? usrUsr : usrRol);
  AddPrincipal(Objs, N.Auditor, usrRol);
  AddGrant(Objs, 0, "item", N.Reader, {gntSelect, gntDelete});
  AddGrant(Objs, 0, "item", N.Reader, {gntUpdate}, {"name"});
  AddGrant(Objs, 13, N.Reader, N.Clerk, {});
  AddGrant(Objs, 0, "item", N.Auditor, {gntSelect});
}

/// Drives one server: the database, the scripts, and what the server says a role holds.
class GrantsOnServer : public ::testing::Test {
 protected:
  virtual const TDbServer& Server() const = 0;
  virtual TDatabaseType Dialect() const = 0;
  virtual const char* Tables() const = 0;
  virtual int RunScript(const std::string& File, std::string& Output) = 0;
  virtual std::unique_ptr<TCustomScriptExtract> ScriptExtractor() = 0;
  virtual void DropRole(const std::string& Name) = 0;
  /// The test login may create roles (servers started before scripts/dbservers.sh gave it the
  /// right lack it until they are started again).
  virtual bool MayCreateRoles() = 0;

  void SetUp() override {
    Admin = std::make_unique<TServerConnection>(Server());
    const std::string Reach = Admin->Connect();
    ASSERT_TRUE(Reach.empty()) << Reach;
    if (!MayCreateRoles())
      GTEST_SKIP() << "the test login of the " << Server().Title
                   << " server may not create roles; start the servers again with "
                      "scripts/dbservers.sh, which gives it that right";
    for (const std::string& R : Names.All()) DropRole(R);
    Admin->Exec("drop database if exists " + GrantDatabase);
    Admin->Exec("create database " + GrantDatabase);
    Db = std::make_unique<TServerConnection>(Server());
    ASSERT_TRUE(Db->Configure().empty());
    Db->C->GetConnectionOptions().SetDatabaseName(GrantDatabase);
    Db->C->SetConnected(true);
    ASSERT_TRUE(Db->C->GetConnected()) << Db->C->GetLastError();
  }
  // Roles go also when a test failed half-way; the database first, which holds their grants.
  void TearDown() override {
    Db.reset();
    if (!Admin) return;
    Admin->ExecIgnoringError("drop database if exists " + GrantDatabase);
    for (const std::string& R : Names.All()) DropRole(R);
  }

  /// The writer's script of the tables with the principals and grants that Fill adds.
  std::string FirstScript(std::string& Failure) {
    TDBStructure Holder(nullptr);
    auto Ex = ScriptExtractor();
    Ex->SetDBStructure(&Holder);
    TStringList Lines;
    Lines.SetText(Tables());
    if (!Ex->ExtractDatabase(Lines)) {
      Failure = "the table script was not read";
      return "";
    }
    FirstGrants(*Holder.GetMetadata(), Names, Dialect() == dbPostgreSQL);
    TStringList Out;
    Holder.GetMetadata()->ExtractMetadata(Out);
    return Out.GetText();
  }

  /// The comparer's update script from the first state (the live database, plus the first
  /// grants, which the catalog extractors do not read) to the second, run by its executor on
  /// the database. The script's text, or the failure in Failure.
  std::string RunUpdate(std::unique_ptr<TCustomExtract> TargetExtract, std::string& Failure) {
    TDBStructure MasterHolder(nullptr), TargetHolder(nullptr);
    auto MasterEx = ScriptExtractor();
    const std::string TablesFile = TempFile("grant_tables.sql");
    WriteFile(TablesFile, Tables());
    TStringList Names1;
    Names1.Add(TablesFile);
    MasterEx->SetScriptFileNames(Names1);
    MasterEx->SetDBStructure(&MasterHolder);
    TargetExtract->SetDBStructure(&TargetHolder);
    TVarnel Cmp(nullptr);
    TLines Errors;
    Cmp.OnErrorMessage = [&](TObject*, const std::string& T) { Errors.push_back(T); };
    Cmp.SetDBMaster(&MasterHolder);
    Cmp.SetDBTarget(&TargetHolder);
    Cmp.SetExtractorMaster(MasterEx.get());
    Cmp.SetExtractorTarget(TargetExtract.get());
    if (!Cmp.ExtractDatabases()) {
      Failure = "extraction failed: " + ::testing::PrintToString(Errors);
      return "";
    }
    const bool PG = Dialect() == dbPostgreSQL;
    SecondGrants(*MasterHolder.GetMetadata(), Names, PG);
    FirstGrants(*TargetHolder.GetMetadata(), Names, PG);
    if (!Cmp.CompareDatabases() || Cmp.MsgManager.GetIsErr() || !Cmp.GetSQLExec()) {
      Failure = "comparison failed: " + ::testing::PrintToString(Errors);
      return "";
    }
    TStringList Lines;
    Cmp.GetSQLExec()->GetScript(Lines, false);
    const std::string Script = Lines.GetText();
    auto* Exec = dynamic_cast<TSQLExec*>(Cmp.GetSQLExec());
    if (!Exec) {
      Failure = "no executor";
      return Script;
    }
    TLines ExecErrors;
    Exec->OnErrorMessage = [&](TObject*, const std::string& T) { ExecErrors.push_back(T); };
    Exec->SetConnection(Db->C.get());
    if (!Exec->ExecuteScript() || Exec->MsgManager.GetIsErr())
      Failure = "the update script failed: " + ::testing::PrintToString(ExecErrors);
    return Script;
  }

  TRoleNames Names{"qel_wrt_"};
  std::unique_ptr<TServerConnection> Admin, Db;
};

class PGGrants : public GrantsOnServer {
 protected:
  const TDbServer& Server() const override { return PgServer; }
  TDatabaseType Dialect() const override { return dbPostgreSQL; }
  const char* Tables() const override { return GrantTablesPG; }
  int RunScript(const std::string& File, std::string& Output) override {
    ExportPgConnection();
    return Psql(GrantDatabase, File, Output);
  }
  std::unique_ptr<TCustomScriptExtract> ScriptExtractor() override {
    return std::make_unique<TPGScriptExtract>(nullptr);
  }
  void DropRole(const std::string& Name) override {
    Admin->ExecIgnoringError("drop role if exists " + Name);
  }
  bool MayCreateRoles() override {
    return Admin->Column(
               "select rolcreaterole from pg_catalog.pg_roles where rolname = "
               "current_user") == TLines{"True"};
  }
  /// The privileges Role holds on Table by the server's has_table_privilege, in name order.
  std::string Privileges(const std::string& Role, const std::string& Table) {
    const TLines R = Db->Column(
        "select coalesce(string_agg(p, ',' order by p), '-') from unnest(array['SELECT', "
        "'INSERT', 'UPDATE', 'DELETE', 'REFERENCES', 'TRUNCATE', 'TRIGGER', 'SELECT WITH GRANT "
        "OPTION']) p where has_table_privilege('" +
        Role + "', 'public." + Table + "', p)");
    return R.empty() ? "?" : R[0];
  }
  std::string Yes(const std::string& Condition) {
    const TLines R = Db->Column("select case when " + Condition + " then 'yes' else 'no' end");
    return R.empty() ? "?" : R[0];
  }
};

TEST_F(PGGrants, WrittenRolesAndGrantsRunAndAnUpdateRevokesAndGrantsAgain) {
  std::string Failure;
  const std::string Script = FirstScript(Failure);
  ASSERT_TRUE(Failure.empty()) << Failure;
  const std::string File = TempFile("pg_grants.sql");
  WriteFile(File, HostLineBreaks(Script));
  std::string Out;
  ASSERT_EQ(RunScript(File, Out), 0) << Out << "\nScript:\n" << Script;

  EXPECT_EQ(Privileges(Names.Reader, "item"), "INSERT,SELECT");
  EXPECT_EQ(Privileges(Names.Reader, "stock"), "SELECT,SELECT WITH GRANT OPTION");
  EXPECT_EQ(Yes("has_column_privilege('" + Names.Reader + "', 'public.item', 'name', 'UPDATE')"),
            "yes");
  EXPECT_EQ(Yes("has_column_privilege('" + Names.Reader + "', 'public.item', 'price', 'UPDATE')"),
            "no");
  EXPECT_EQ(Yes("pg_has_role('" + Names.Clerk + "', '" + Names.Reader + "', 'MEMBER')"), "yes");
  // The five object privileges are written as ALL, which the server takes for all it has;
  // the grant option comes with the membership in reader.
  EXPECT_EQ(Privileges(Names.Clerk, "stock"),
            "DELETE,INSERT,REFERENCES,SELECT,SELECT WITH GRANT OPTION,TRIGGER,TRUNCATE,UPDATE");

  auto Target = std::make_unique<TPGDBExtract>(nullptr);
  auto Conn = std::make_unique<TServerConnection>(PgServer);
  ASSERT_TRUE(Conn->Configure().empty());
  Conn->C->GetConnectionOptions().SetDatabaseName(GrantDatabase);
  Target->SetConnection(Conn->C.get());
  const std::string Update = RunUpdate(std::move(Target), Failure);
  ASSERT_TRUE(Failure.empty()) << Failure << "\nUpdate script:\n" << Update;
  EXPECT_NE(Update.find("REVOKE ALL ON stock FROM " + Names.Clerk), std::string::npos) << Update;

  EXPECT_EQ(Privileges(Names.Reader, "item"), "DELETE,SELECT");
  EXPECT_EQ(Privileges(Names.Reader, "stock"), "-");
  EXPECT_EQ(Yes("has_column_privilege('" + Names.Reader + "', 'public.item', 'name', 'UPDATE')"),
            "yes");
  EXPECT_EQ(Privileges(Names.Clerk, "stock"), "-");
  EXPECT_EQ(Yes("pg_has_role('" + Names.Clerk + "', '" + Names.Reader + "', 'MEMBER')"), "yes");
  EXPECT_EQ(Privileges(Names.Auditor, "item"), "SELECT");
}

class MyGrants : public GrantsOnServer {
 protected:
  const TDbServer& Server() const override { return MyServer; }
  TDatabaseType Dialect() const override { return dbMySQL; }
  const char* Tables() const override { return GrantTablesMy; }
  int RunScript(const std::string& File, std::string& Output) override {
    return Mariadb(GrantDatabase, File, Output);
  }
  std::unique_ptr<TCustomScriptExtract> ScriptExtractor() override {
    return std::make_unique<TMySQLScriptExtract>(nullptr);
  }
  void DropRole(const std::string& Name) override {
    Admin->ExecIgnoringError("drop role if exists " + Name);
  }
  bool MayCreateRoles() override {
    for (const std::string& L : Admin->Column("show grants"))
      if (L.find("CREATE USER ON *.*") != std::string::npos ||
          L.find("ALL PRIVILEGES ON *.*") != std::string::npos)
        return true;
    return false;
  }
  /// The server's grant statements for Role, read with the role switched on (the creator of a
  /// role holds it; the grant tables themselves are not readable by the test user).
  TLines Grants(const std::string& Role) {
    Db->Exec("set role " + Role);
    TLines R;
    for (const std::string& L : Db->Column("show grants"))
      if (L.find("TO `" + Role + "`") != std::string::npos &&
          L.find(" USAGE ") == std::string::npos)
        R.push_back(L);
    Db->Exec("set role none");
    std::sort(R.begin(), R.end());
    return R;
  }
};

TEST_F(MyGrants, WrittenRolesAndGrantsRunAndAnUpdateRevokesAndGrantsAgain) {
  std::string Failure;
  const std::string Script = FirstScript(Failure);
  ASSERT_TRUE(Failure.empty()) << Failure;
  const std::string File = TempFile("my_grants.sql");
  WriteFile(File, HostLineBreaks(Script));
  std::string Out;
  ASSERT_EQ(RunScript(File, Out), 0) << Out << "\nScript:\n" << Script;

  const std::string On = " ON `" + GrantDatabase + "`.";
  EXPECT_EQ(
      Grants(Names.Reader),
      (TLines{"GRANT SELECT" + On + "`stock` TO `" + Names.Reader + "` WITH GRANT OPTION",
              "GRANT SELECT, INSERT, UPDATE (`name`)" + On + "`item` TO `" + Names.Reader + "`"}));
  const TLines Clerk = Grants(Names.Clerk);
  ASSERT_EQ(Clerk.size(), 2u) << ::testing::PrintToString(Clerk);
  // The five object privileges are written as ALL, which the server takes for all it has.
  EXPECT_EQ(Clerk[0], "GRANT ALL PRIVILEGES" + On + "`stock` TO `" + Names.Clerk + "`");
  EXPECT_EQ(Clerk[1], "GRANT `" + Names.Reader + "` TO `" + Names.Clerk + "`");

  auto Target = std::make_unique<TMySQLDBExtract>(nullptr);
  auto Conn = std::make_unique<TServerConnection>(MyServer);
  ASSERT_TRUE(Conn->Configure().empty());
  Conn->C->GetConnectionOptions().SetDatabaseName(GrantDatabase);
  Target->SetConnection(Conn->C.get());
  const std::string Update = RunUpdate(std::move(Target), Failure);
  ASSERT_TRUE(Failure.empty()) << Failure << "\nUpdate script:\n" << Update;

  EXPECT_EQ(Grants(Names.Reader), TLines{"GRANT SELECT, UPDATE (`name`), DELETE" + On +
                                         "`item` TO `" + Names.Reader + "`"});
  EXPECT_EQ(Grants(Names.Clerk), TLines{"GRANT `" + Names.Reader + "` TO `" + Names.Clerk + "`"});
  EXPECT_EQ(Grants(Names.Auditor),
            TLines{"GRANT SELECT" + On + "`item` TO `" + Names.Auditor + "`"});
}

}  // namespace
