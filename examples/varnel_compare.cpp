// varnel compare: reads the master and the target schema from DDL scripts with the script
// extractor of the dialect, or from a live database with its catalog extractor, and prints the
// comparer's update script; with --execute it also runs the script on the target database.
//
//   varnel compare --dialect postgresql (--master FILE... | --master-db URI)
//                  (--target FILE... | --target-db URI) [--execute]
//
// Everything this file does is reading the arguments, setting the components' properties and
// printing what they produced.
#include "varnel_compare.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "Strings.h"
#include "qelCustomScriptExtract.h"
#include "qelDBStructure.h"
#include "qelDatabaseExtract.h"
#include "qelDialects.h"
#include "qelSQL_Exec.h"
#include "qelVarnel.h"
#include "varnel_db.h"

using namespace qel;

namespace varnel_cli {

bool ExitWhenWritten = false;

namespace {

/// The dialects this command reads scripts of: those with a script extractor.
bool ReadsScripts(const TDialect& D) {
  return static_cast<bool>(D.MakeScriptExtractor);
}

/// One side of the comparison: read from scripts or from a database.
struct TSide {
  std::unique_ptr<TCustomExtract> Extract;
  std::unique_ptr<TQELConnection> Connection;
};

struct TArguments {
  std::string Dialect;
  std::vector<std::string> Master, Target;
  std::string MasterDB, TargetDB;
  bool Execute = false;
  bool Help = false;
  bool Version = false;
};

/// Fills A from Args; a TUsageError for the first problem.
void ReadArguments(const std::vector<std::string>& Args, TArguments& A) {
  for (std::size_t I = 0; I < Args.size(); ++I) {
    std::string Value;
    if (Args[I] == "--help" || Args[I] == "-h") {
      A.Help = true;
    } else if (Args[I] == "--version") {
      A.Version = true;
    } else if (TakeValue(Args, I, "--dialect", Value)) {
      A.Dialect = Value;
    } else if (TakeValue(Args, I, "--master", Value)) {
      A.Master.push_back(Value);
    } else if (TakeValue(Args, I, "--target", Value)) {
      A.Target.push_back(Value);
    } else if (TakeValue(Args, I, "--master-db", Value)) {
      A.MasterDB = Value;
    } else if (TakeValue(Args, I, "--target-db", Value)) {
      A.TargetDB = Value;
    } else if (Args[I] == "--execute") {
      A.Execute = true;
    } else {
      throw TUsageError{"unknown argument: " + Args[I]};
    }
  }
  if (A.Help || A.Version) return;
  if (A.Dialect.empty()) throw TUsageError{"--dialect is required"};
  if (A.Master.empty() == A.MasterDB.empty())
    throw TUsageError{"give either --master or --master-db"};
  if (A.Target.empty() == A.TargetDB.empty())
    throw TUsageError{"give either --target or --target-db"};
  if (A.Execute && A.TargetDB.empty()) throw TUsageError{"--execute needs --target-db"};
  for (const auto* Names : {&A.Master, &A.Target})
    for (const std::string& Name : *Names) {
      if (Name.empty()) throw TUsageError{"an empty file name"};
      // The extractor's list of file names keeps each name in double quotes.
      if (Name.find('"') != std::string::npos)
        throw TUsageError{"a file name must not contain a double quote: " + Name};
    }
}

/// The files the names stand for, wildcards expanded as the script extractor expands them.
void FileNames(const std::vector<std::string>& Names, TStringList& List) {
  for (const std::string& Name : Names) {
    TStringList Expanded;
    StringToFileNames('"' + Name + '"', Expanded);
    for (const std::string& FileName : Expanded) List.Add(FileName);
  }
}

/// After a run that stopped: where, what ran before and what was not run. The server's text
/// stands in the messages printed before. Statements are counted without comments and skipped
/// ones.
void PrintStop(const TSQLExec& Exec, std::ostream& Err) {
  int Total = 0, Ran = 0, FailedAt = 0;
  const TStatement* Failed = nullptr;
  for (int I = 0; I < Exec.GetStatementsCount(); ++I) {
    const TStatement* S = Exec.GetStatement(I);
    if (!S || S->Skip || S->StatType == stComment) continue;
    ++Total;
    if (Failed) continue;
    if (S->ErrorText.empty()) {
      ++Ran;
    } else {
      Failed = S;
      FailedAt = Total;
    }
  }
  if (!Failed) {
    // Every statement ran; what failed was the commit at the end, or the connection after it.
    Err << "varnel compare: all " << Total << " statement(s) ran, but the run did not end well\n";
    return;
  }
  Err << "varnel compare: the run stopped at statement " << FailedAt << " of " << Total
      << (Exec.GetConnectionLost() ? ", where the connection was lost:\n"
                                   : ", which the server refused:\n");
  for (int L = 0; L < Failed->Lines.Count(); ++L) Err << "    " << Failed->Lines[L] << '\n';
  Err << "varnel compare: " << Ran << " statement(s) before it ran";
  if (Ran > 0) {
    if (Exec.OneTransaction)
      Err << " and were rolled back with it (the script ran as one transaction, so the target "
             "is as it was)";
    else
      Err << " and stay applied (each statement was committed on its own)";
  }
  Err << "; " << Total - Ran - 1 << " statement(s) after it were not run\n";
  // Outside one transaction a statement the connection was lost under may have been committed
  // before the loss (MySQL/MariaDB commit DDL on their own): the client cannot tell, so it is
  // counted neither as run nor as not run.
  if (Exec.GetConnectionLost() && !Exec.OneTransaction)
    Err << "varnel compare: the outcome of statement " << FailedAt
        << " is unknown: the server may have committed it before the connection was lost; "
           "look at the target before running the update again\n";
}

/// The components of one comparison: a holder and an extractor for each side (scripts or a
/// database), and the comparer over them. The comparer writes the script into an executor of
/// its own, in the target's dialect.
struct TComparison {
  TDBStructure MasterHolder{nullptr}, TargetHolder{nullptr};
  TSide MasterSide, TargetSide;
  TVarnel Comparer{nullptr};
  /// The run's progress on a terminal; it outlives the comparison, whose handlers show on it.
  TProgressLine* Progress = nullptr;
};

/// Shows on the progress line how far each side has been read (the kinds of its catalog, or the
/// script under way and its length) and, with --execute, how many statements have run.
void ShowProgress(TComparison& C) {
  // Not a terminal: no handler, so that a reader does not report each line for nothing.
  if (!C.Progress->Due()) return;
  for (TSide* Side : {&C.MasterSide, &C.TargetSide}) {
    const std::string What = Side == &C.MasterSide ? "the master" : "the target";
    const bool Catalog = Side->Connection != nullptr;
    Side->Extract->SetOnProgressUpdate([&C, What, Catalog](TObject*, int Value, int MaxValue) {
      if (!C.Progress->Due()) return;
      C.Progress->Show(
          "varnel compare: reading " + What +
          (Catalog ? "'s catalog: step " + std::to_string(Value) + " of " + std::to_string(MaxValue)
                   : "'s script (" + std::to_string(MaxValue) + " lines)"));
    });
  }
}

/// The messages are printed from the comparer's list after each step, not as they come.
const TErrorMessageEvent Quiet = [](TObject*, const std::string&) {};

/// Sets up one side: the catalog extractor over a connection to URI, or the dialect's script
/// extractor over Files. A TUsageError for a URI of another dialect.
void MakeSide(TSide& Side, const TDialect& Dialect, const std::string& DialectName,
              const std::vector<std::string>& Files, const std::string& URI, const char* Option,
              const char* Name, TDBStructure& Holder) {
  if (!URI.empty()) {
    // An ODBC source (any driver, an Access or SQLite file) may be the master: the comparer
    // converts its schema to the target's dialect.
    const bool Master = std::string(Option) == "--master-db";
    const TDatabaseURI U = Master ? ParseDataSource(Option, URI) : ParseURI(Option, URI);
    const bool OLEDB = U.DatabaseType() == dbCustomOLEDB || U.DatabaseType() == dbMSAccess;
    if (U.DatabaseType() != Dialect.DatabaseType && !OLEDB)
      throw TUsageError{std::string(Option) + ": the database is not of the dialect " +
                        DialectName};
    Side.Connection = MakeConnection(U);
    auto DB = MakeCatalogExtractor(U.DatabaseType());
    DB->SetConnection(Side.Connection.get());
    Side.Extract = std::move(DB);
  } else {
    auto Script = Dialect.MakeScriptExtractor(nullptr);
    TStringList Names;
    FileNames(Files, Names);
    Script->SetScriptFileNames(Names);
    Side.Extract = std::move(Script);
  }
  Side.Extract->Name = Name;
  Side.Extract->SetDBStructure(&Holder);
  Side.Extract->SetOnErrorMessage(Quiet);
}

/// Hands the sides to the comparer and sets it up for the dialect.
void SetUpComparer(TComparison& C, const TDialect& Dialect) {
  C.Comparer.Name = "Varnel";
  C.Comparer.OnErrorMessage = Quiet;
  // The lines of a script read are kept by its extractor for a host that shows them; this
  // program does not, and with schemas of many thousand tables they weigh as much as a part
  // of the schema. The parser alone holds each script while it reads it.
  for (TSide* Side : {&C.MasterSide, &C.TargetSide})
    if (auto* S = dynamic_cast<TCustomScriptExtract*>(Side->Extract.get()))
      S->KeepScriptText = false;
  C.Comparer.SetDBMaster(&C.MasterHolder);
  C.Comparer.SetDBTarget(&C.TargetHolder);
  C.Comparer.SetExtractorMaster(C.MasterSide.Extract.get());
  C.Comparer.SetExtractorTarget(C.TargetSide.Extract.get());
  if (Dialect.SetUpComparer) Dialect.SetUpComparer(C.Comparer);
}

/// Reads both schemas, compares them and prints the update script to Out; ExitOk once it is
/// written.
int CompareAndPrint(TComparison& C, const TDialect& Dialect, std::ostream& Out, std::ostream& Err) {
  TVarnel& Comparer = C.Comparer;
  // Extraction and comparison one after the other: the comparison starts a new message list,
  // and the extraction's messages (statements passed over, say) are worth showing too.
  const bool Extracted = Comparer.ExtractDatabases();
  C.Progress->Clear();
  PrintMessages(Comparer.MsgManager, Err, "compare", true);
  if (!Extracted || Comparer.MsgManager.GetIsErr()) {
    if (!Comparer.MsgManager.GetIsErr())
      Err << "varnel compare: error: the schemas could not be read\n";
    return ExitErrors;
  }
  if (Dialect.SettleScriptServers)
    Dialect.SettleScriptServers(C.MasterHolder, C.MasterSide.Connection != nullptr, C.TargetHolder,
                                C.TargetSide.Connection != nullptr);
  C.Progress->Show("varnel compare: comparing the schemas");
  const bool Written = Comparer.CompareDatabases();
  C.Progress->Clear();
  PrintMessages(Comparer.MsgManager, Err, "compare", true);
  for (const std::string& Line : Comparer.WorkList) Err << "varnel compare: note: " << Line << '\n';
  if (!Written || Comparer.MsgManager.GetIsErr() || !Comparer.GetSQLExec()) {
    if (!Comparer.MsgManager.GetIsErr())
      Err << "varnel compare: error: no update script was written\n";
    return ExitErrors;
  }

  TStringList Lines;
  Comparer.GetSQLExec()->GetScript(Lines, false);
  for (const std::string& Line : Lines) Out << Line << '\n';
  Out.flush();
  if (!Out) {
    Err << "varnel compare: error: the update script could not be written to standard output\n";
    return ExitErrors;
  }
  return ExitOk;
}

/// Runs the comparer's own executor, statement by statement, on the target.
int ExecuteOnTarget(TComparison& C, const TDialect& Dialect, std::ostream& Err) {
  auto* Exec = dynamic_cast<TSQLExec*>(C.Comparer.GetSQLExec());
  if (!Exec) {
    Err << "varnel compare: error: the update script has no executor to run it\n";
    return ExitErrors;
  }
  Exec->OnErrorMessage = Quiet;
  Exec->SetConnection(C.TargetSide.Connection.get());
  // A RECONNECT (Firebird) opens the target again with the executor's own options.
  Exec->GetConnectionOptions().Assign(C.TargetSide.Connection->GetConnectionOptions());
  // A migration stops at its first failure: what follows was written on the assumption that
  // everything before it is there.
  Exec->BreakOnError = true;
  std::string Why;
  Exec->OneTransaction = Exec->CanRunInOneTransaction(&Why);
  if (!Exec->OneTransaction && Dialect.DatabaseType == dbPostgreSQL)
    Err << "varnel compare: note: the update script runs statement by statement, not as one "
           "transaction: "
        << Why << '\n';
  if (C.Progress->Due())
    Exec->OnProgressUpdate = [&C](TObject*, int Value, int MaxValue) {
      if (C.Progress->Due())
        C.Progress->Show("varnel compare: running the update script: statement " +
                         std::to_string(Value + 1) + " of " + std::to_string(MaxValue + 1));
    };
  const bool Executed = Exec->ExecuteScript();
  C.Progress->Clear();
  PrintMessages(Exec->MsgManager, Err, "compare", true);
  if (!Executed || Exec->MsgManager.GetIsErr()) {
    if (!Exec->MsgManager.GetIsErr())
      Err << "varnel compare: error: the update script did not run to its end\n";
    PrintStop(*Exec, Err);
    return ExitErrors;
  }
  return ExitOk;
}

}  // namespace

const char* const CompareSummary =
    "print the update script that turns a target schema into a master schema";

void CompareHelp(std::ostream& Out) {
  std::vector<std::string> ScriptsOnly;
  for (const TDialect* D : DialectsWith(ReadsScripts))
    if (D->URISchemes.empty()) ScriptsOnly.push_back(D->Name);
  Out << "Usage: varnel compare --dialect NAME (--master FILE... | --master-db URI)\n"
         "                      (--target FILE... | --target-db URI) [--execute]\n"
         "\n"
         "Reads the master schema (the one wanted) and the target schema (the one to change)\n"
         "from DDL scripts or live databases and prints the update script that turns the\n"
         "target into the master.\n"
         "\n"
      << WrapText("  --dialect NAME    the SQL dialect: " +
                      ListText(DialectNames(DialectsWith(ReadsScripts))) + "; " +
                      ListText(ScriptsOnly, " and ") + ": scripts only",
                  20)
      << "  --master FILE     a script of the master schema; repeat for several, read in order\n"
         "  --target FILE     a script of the target schema; repeat for several, read in order\n"
         "  --master-db URI   read the master schema from a database instead (also an ODBC\n"
         "                    source, converted to the dialect)\n"
         "  --target-db URI   read the target schema from a database instead\n"
         "  --execute         run the update script on the target database (--target-db),\n"
         "                    stopping at the first statement that fails\n"
         "  --help            this text\n"
         "  --version         the program's version\n"
         "\n"
         "A file name may hold the wildcards * and ? in its last part; the files it matches\n"
         "are read in name order.\n"
      << URIHelpLines()
      << "      odbc://DSN or odbc:CONNECTION-STRING (the master only)\n"
         "DB2 is compared from scripts only: there is no catalog URI for it.\n"
         "Oracle (--dialect oracle) is compared from SQL*Plus scripts only: there is no\n"
         "catalog URI for it.\n"
         "SQL Anywhere (--dialect sqlanywhere) is compared from scripts only (statements ended\n"
         "by ; and/or a go line): there is no catalog URI for it.\n"
         "SQL Server (--dialect mssql) and Sybase ASE (--dialect ase) are compared from\n"
         "Transact-SQL scripts only (batches ended by a GO line).\n"
         "Firebird (--dialect firebird) reads isql scripts (SET TERM blocks) and databases\n"
         "named firebird://user:password@host:port/path/to/database.fdb. With no database\n"
         "on either side, the update script is written for Firebird 3, the newest server\n"
         "the library knows (ALTER COLUMN for defaults and NOT NULL, no writes to the\n"
         "system tables); a script compared with a database is taken for that server.\n"
         "\n"
         "The update script goes to standard output, messages to standard error.\n"
         "\n"
         "With --execute on PostgreSQL the script runs as one transaction, so a failure or a\n"
         "lost connection leaves the target as it was. A script with a statement the server\n"
         "refuses inside a transaction (CREATE DATABASE, CREATE INDEX CONCURRENTLY, ALTER\n"
         "TYPE ... ADD VALUE, VACUUM and the like) cannot: it runs statement by statement, and\n"
         "a note says so before it starts. MySQL/MariaDB commit each DDL statement, so there a\n"
         "failure leaves the statements before it applied. Where the run stops, standard error\n"
         "names the statement, how many ran before it and how many were not run.\n"
         "Exit codes: 0 the comparison succeeded, 1 the scripts could not be read or compared\n"
         "(the messages say why, and no script is written) or the update script failed on the\n"
         "target, 2 bad arguments.\n";
}

int RunCompare(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  TArguments A;
  try {
    ReadArguments(Args, A);
  } catch (const TUsageError& E) {
    return UsageFailure(Err, "compare", E.Text);
  }
  if (A.Help) {
    CompareHelp(Out);
    return ExitOk;
  }
  if (A.Version) {
    Out << VersionLine();
    return ExitOk;
  }
  const TDialect* Dialect = FindDialect(LowerCase(A.Dialect));
  if (!Dialect || !ReadsScripts(*Dialect))
    return UsageFailure(Err, "compare",
                        "unknown dialect \"" + A.Dialect + "\" (supported: " +
                            ListText(DialectNames(DialectsWith(ReadsScripts)), ", ") + ")");

  TProgressLine Progress(Err);
  TComparison C;
  C.Progress = &Progress;
  try {
    MakeSide(C.MasterSide, *Dialect, A.Dialect, A.Master, A.MasterDB, "--master-db", "Master",
             C.MasterHolder);
    MakeSide(C.TargetSide, *Dialect, A.Dialect, A.Target, A.TargetDB, "--target-db", "Target",
             C.TargetHolder);
  } catch (const TUsageError& E) {
    return UsageFailure(Err, "compare", E.Text);
  }
  SetUpComparer(C, *Dialect);
  ShowProgress(C);
  if (const int Code = CompareAndPrint(C, *Dialect, Out, Err); Code != ExitOk) return Code;
  if (!A.Execute) {
    // A run stopped by a signal ends through main, which says so.
    if (ExitWhenWritten && !TerminateRunning.load()) {
      // Everything is written: freeing some hundred thousand objects one by one would only
      // delay the end of the process, which returns their memory at once.
      Err.flush();
      std::fflush(nullptr);
      std::_Exit(ExitOk);
    }
    return ExitOk;
  }
  return ExecuteOnTarget(C, *Dialect, Err);
}

}  // namespace varnel_cli
