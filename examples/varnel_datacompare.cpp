// varnel datacompare: compares the rows of one table in a master and a target database and
// produces the INSERT, UPDATE and DELETE statements that make the target's rows equal to the
// master's; with --execute it runs them on the target.
//
//   varnel datacompare --master-db URI --target-db URI --table NAME [--key F1,F2]
//                      [--script FILE] [--execute]
#include "varnel_datacompare.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Strings.h"
#include "Text.h"
#include "qelDBEngine.h"
#include "qelSQL_Exec.h"
#include "qelTableDataComparer.h"
#include "varnel_db.h"

using namespace qel;

namespace varnel_cli {

namespace {

/// The primary key columns of Table, in key order, read from the catalog of C (which is
/// connected for it); empty when the table has none or cannot be read.
std::vector<std::string> PrimaryKey(TQELConnection& C, const std::string& Table) {
  std::vector<std::string> Keys;
  std::string SQL;
  switch (C.GetDatabaseType()) {
    case dbPostgreSQL:
      SQL =
          "select a.attname from pg_catalog.pg_index i join pg_catalog.pg_attribute a on "
          "a.attrelid = i.indrelid and a.attnum = any(i.indkey) where i.indisprimary and "
          "i.indrelid = pg_catalog.to_regclass(pg_catalog.quote_ident(" +
          QuotedStr(LowerCase(Table)) +
          ")) order by pg_catalog.array_position(i.indkey::int2[], a.attnum)";
      break;
    case dbMySQL:
      SQL =
          "select column_name from information_schema.key_column_usage where table_schema = "
          "database() and table_name = " +
          QuotedStr(Table) + " and constraint_name = 'PRIMARY' order by ordinal_position";
      break;
    case dbInterBase:
      SQL =
          "select s.rdb$field_name from rdb$relation_constraints c join rdb$index_segments s "
          "on s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = " +
          QuotedStr(UpperCase(Table)) +
          " and c.rdb$constraint_type = 'PRIMARY KEY' order by s.rdb$field_position";
      break;
    default:
      return Keys;
  }
  try {
    if (!C.GetConnected()) C.SetConnected(true);
    if (!C.GetConnected()) return Keys;
    std::unique_ptr<TQELQuery> Q(C.CreateQuery(nullptr));
    if (!Q) return Keys;
    Q->SetParamCheck(false);
    Q->SetSQLText(SQL);
    Q->Open();
    for (; !Q->GetEof(); Q->Next()) Keys.push_back(Trim(Q->Fields().Fields(0)->AsString()));
    Q->Close();
  } catch (const std::exception&) {
    Keys.clear();  // the comparer reports what is wrong with the table
  }
  return Keys;
}

std::vector<std::string> SplitList(const std::string& Text) {
  std::vector<std::string> Items;
  std::size_t B = 0;
  while (B <= Text.size()) {
    std::size_t E = Text.find(',', B);
    if (E == std::string::npos) E = Text.size();
    const std::string Item = Trim(Text.substr(B, E - B));
    if (!Item.empty()) Items.push_back(Item);
    B = E + 1;
  }
  return Items;
}

/// The last line of a run that did not end well: what the target holds now, never the planned
/// counts as if they were done. Executed is the executor that ran the written script on the
/// target (nullptr when none ran); Immediate tells that the comparer ran each statement as it
/// found it.
std::string FailureSummary(const TTableDataComparer& Cmp, const TSQLExec* Executed, bool Immediate,
                           bool TargetLost) {
  const int Planned = Cmp.GetInsertedCount() + Cmp.GetUpdatedCount() + Cmp.GetDeletedCount();
  const std::string Of = " of the " + std::to_string(Planned) + " row change(s) found";
  // The statement the connection was lost under may have been committed before the loss.
  if (Immediate)
    return "Not completed: the target keeps " + std::to_string(Cmp.GetAppliedCount()) + Of +
           " (each committed as it ran); " +
           (TargetLost ? "the one under way when the connection was lost may have been made too; "
                       : "") +
           "the others were not made.";
  if (!Executed) return "Not completed: nothing was changed on the target.";
  // The row statements of a script run as one transaction, and the run stops at its first
  // failure: what ran is rolled back with it. Only a connection lost while committing leaves
  // the outcome open.
  bool StatementFailed = false;
  for (int I = 0; I < Executed->GetStatementsCount(); ++I)
    if (const TStatement* S = Executed->GetStatement(I); S && !S->ErrorText.empty())
      StatementFailed = true;
  if (Executed->GetConnectionLost() && !StatementFailed)
    return "Not completed: the connection was lost while committing; whether the target keeps "
           "the " +
           std::to_string(Planned) + " row change(s) is unknown.";
  return "Not completed: rolled back, the target is as it was (none" + Of + " is kept).";
}

}  // namespace

const char* const DataCompareSummary =
    "make the rows of a target table equal to those of a master table";

void DataCompareHelp(std::ostream& Out) {
  Out << "Usage: varnel datacompare --master-db URI --target-db URI --table NAME\n"
         "                          [--key F1,F2] [--script FILE] [--execute]\n"
         "\n"
         "Compares the rows of table NAME in the master and the target database (both read\n"
         "ordered by key) and produces the INSERT, UPDATE and DELETE statements that make the\n"
         "target's rows equal to the master's.\n"
         "\n"
         "  --master-db URI   the database the rows are taken from\n"
         "  --target-db URI   the database to make equal to the master\n"
         "  --table NAME      the table, on both sides\n"
         "  --key F1,F2       the key fields; by default each side's primary key, and without\n"
         "                    one every column (rows are then matched by all their values)\n"
         "  --script FILE     write the statements to FILE (large values to FILE with the\n"
         "                    extension .LOB, which the script names with SET BLOBFILE)\n"
         "  --execute         run the statements on the target; with --script the written\n"
         "                    script is run, else each statement runs as it is found\n"
         "  --help            this text\n"
         "\n"
         "Without --script and --execute the statements are written to standard output.\n"
         "URIs: postgresql://user:password@host:port/database\n"
         "      mysql://user:password@host:port/database\n"
         "      firebird://user:password@host:port/path/to/database.fdb\n"
         "      odbc://DSN                  an ODBC data source of odbc.ini\n"
         "      odbc:CONNECTION-STRING      an ODBC connection string, for example\n"
         "        odbc:Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=d;UID=u;PWD=p\n"
         "An ODBC side finds its columns in the driver's column list; its key is the other\n"
         "side's primary key unless --key names one.\n"
         "\n"
         "The last line of output is the summary: Equal: n, Inserted: n, Updated: n,\n"
         "Deleted: n, All: n. After a failure it says instead what the target holds:\n"
         "with --script --execute the changes run as one transaction and are rolled back\n"
         "with the failure; with --execute alone each row is committed as it is written,\n"
         "and the line counts the rows kept.\n";
}

namespace {

/// The comparison itself, once the arguments are read; a TUsageError for bad arguments.
int DataCompare(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  std::string MasterURI, TargetURI, Table, Script, KeyList;
  bool Execute = false;
  for (std::size_t I = 0; I < Args.size(); ++I) {
    std::string V;
    if (Args[I] == "--help" || Args[I] == "-h") {
      DataCompareHelp(Out);
      return ExitOk;
    }
    if (TakeValue(Args, I, "--master-db", V)) {
      MasterURI = V;
    } else if (TakeValue(Args, I, "--target-db", V)) {
      TargetURI = V;
    } else if (TakeValue(Args, I, "--table", V)) {
      Table = V;
    } else if (TakeValue(Args, I, "--key", V)) {
      KeyList = V;
      if (SplitList(KeyList).empty()) throw TUsageError{"--key names no field"};
    } else if (TakeValue(Args, I, "--script", V)) {
      Script = V;
    } else if (Args[I] == "--execute") {
      Execute = true;
    } else {
      throw TUsageError{"unknown argument: " + Args[I]};
    }
  }
  if (MasterURI.empty()) throw TUsageError{"--master-db is required"};
  if (TargetURI.empty()) throw TUsageError{"--target-db is required"};
  if (Table.empty()) throw TUsageError{"--table is required"};
  const TDatabaseURI MU = ParseDataSource("--master-db", MasterURI);
  const TDatabaseURI TU = ParseDataSource("--target-db", TargetURI);

  auto Master = MakeConnection(MU);
  auto Target = MakeConnection(TU);
  auto Exec = std::make_unique<TSQLExec>(nullptr);
  Exec->DatabaseType = TU.DatabaseType;
  auto Cmp = std::make_unique<TTableDataComparer>(nullptr);
  Cmp->SetQELConnectionMaster(Master.get());
  Cmp->SetQELConnectionTarget(Target.get());
  Cmp->SetTableNameMaster(Table);
  Cmp->SetTableNameTarget(Table);
  // The messages are printed from the components' lists after the run, as compare does.
  const TErrorMessageEvent Quiet = [](TObject*, const std::string&) {};
  Cmp->OnErrorMessage = Quiet;
  std::string Summary;
  Cmp->OnLogNextLine = [&Summary](TObject*, const std::string& Text) {
    if (Text.rfind("Equal: ", 0) == 0) Summary = Text;
  };
  // Rows pair by key: the given one, else each side's primary key.
  std::vector<std::string> KeysM = SplitList(KeyList), KeysT = KeysM;
  if (KeyList.empty()) {
    KeysM = PrimaryKey(*Master, Table);
    KeysT = PrimaryKey(*Target, Table);
    // A side whose catalog is not read here (ODBC) pairs its rows by the other side's key.
    if (KeysM.empty() && MU.ConnectionType == cnADO) KeysM = KeysT;
    if (KeysT.empty() && TU.ConnectionType == cnADO) KeysT = KeysM;
    if (KeysM.size() != KeysT.size()) {
      KeysM.clear();
      KeysT.clear();
    }
  }
  for (const std::string& K : KeysM) Cmp->GetTableOptionsMaster().GetKeyFields().Add(K);
  for (const std::string& K : KeysT) Cmp->GetTableOptionsTarget().GetKeyFields().Add(K);
  // The header would reconnect through statements this program has no use for.
  Cmp->GetScriptOptions().Connect = false;

  const bool Immediate = Execute && Script.empty();
  if (Immediate) {
    Cmp->SetUpdateImmediately(true);
    Cmp->SetScriptFileName("");
  } else if (!Script.empty()) {
    // The statements go to the file as they are made; they are kept only to be run after.
    Cmp->SetScriptFileName(Script);
    if (Execute) Cmp->SetSQLExec(Exec.get());
  } else {
    Cmp->SetScriptFileName("");
    Cmp->SetSQLExec(Exec.get());
  }

  const bool Ran = Cmp->CompareData();
  bool Failed = !Ran || Cmp->MsgManager.GetIsErr();
  PrintMessages(Cmp->MsgManager, Err, "datacompare", false, {mt_Err, mt_Wrn});

  if (Ran && !Failed && Script.empty() && !Execute) {
    TStringList Lines;
    Exec->GetScript(Lines, false);
    Out << Lines.GetText();
  }
  const TSQLExec* Executed = nullptr;
  if (Ran && !Failed && Execute && !Script.empty() && Exec->GetStatementsCount() > 0) {
    // The written script, large values read back from its side file. It stops at its first
    // failure, so that what it rolls back is all it ran.
    Exec->SetConnection(Target.get());
    Exec->BreakOnError = true;
    Exec->OnErrorMessage = Quiet;
    Exec->OnLogNextLine = [](TObject*, const std::string&) {};
    Executed = Exec.get();
    if (!Exec->ExecuteScript()) Failed = true;
    PrintMessages(Exec->MsgManager, Err, "datacompare", true, {mt_Err, mt_Wrn});
  }
  Cmp->SetSQLExec(nullptr);
  if (Failed)
    Out << FailureSummary(*Cmp, Executed, Immediate, Target->GetConnectionLost()) << '\n';
  else if (!Summary.empty())
    Out << Summary << '\n';
  return Failed ? ExitErrors : ExitOk;
}

}  // namespace

int RunDataCompare(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  try {
    return DataCompare(Args, Out, Err);
  } catch (const TUsageError& E) {
    return UsageFailure(Err, "datacompare", E.Text);
  } catch (const std::exception& E) {
    // A connection of a kind whose adapter the program does not link.
    TMsgManager Messages;
    Messages.AddMsg(Trim(E.what()), mt_Err);
    PrintMessages(Messages, Err, "datacompare", false);
    return ExitErrors;
  }
}

}  // namespace varnel_cli
