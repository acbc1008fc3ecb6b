// Database URIs of the example program and the connections and catalog extractors made from them.
#include "varnel_db.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Files.h"
#include "Text.h"
#include "qelDatabaseExtract.h"
#include "qelDialects.h"

using namespace qel;

namespace varnel_cli {

// ---------------------------------------------------------------------------------------------
// Database URIs: scheme://user:password@host:port/database, with the schemes the dialects
// register (TDialect::URISchemes). User and password may be percent-encoded.

namespace {

std::string PercentDecode(const std::string& S) {
  std::string R;
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '%' && I + 2 < S.size()) {
      const int V = StrToIntDef(std::string(1, '$').append(S, I + 1, 2), -1);
      if (V >= 0) {
        R += static_cast<char>(V);
        I += 2;
        continue;
      }
    }
    R += S[I];
  }
  return R;
}

/// The port a URI names: decimal digits only, 1 to 65535, no leading zero; 0 for anything
/// else. The number readers of the platform also take hex ("0xe3d2", "$e3d2") and a sign, and
/// a leading zero reads as octal to some tools: each would reach another port than the one
/// the user means.
int PortNumber(const std::string& Text) {
  if (Text.empty() || Text.size() > 5 || Text[0] == '0') return 0;
  int Port = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return 0;
    Port = Port * 10 + (C - '0');
  }
  return Port <= 65535 ? Port : 0;
}

/// A TUsageError when a decoded part of a URI holds a NUL ("%00"): the clients take a name up
/// to its first NUL, and would reach another database or user than the one written.
void RefuseNUL(const std::string& Option,
               std::initializer_list<std::pair<const char*, const std::string*>> Parts) {
  for (const auto& [Name, Part] : Parts)
    if (Part->find('\0') != std::string::npos)
      throw TUsageError{Option + ": the " + Name + " of the URI holds a NUL character (%00)"};
}

/// The trimmed value of the entry Key (ignoring case) of an ODBC connection string, as the
/// driver manager reads it (ConnectionKey: a value in braces holds what it holds, ";" and
/// "Server=" included); "" when there is none.
std::string ConnectionStringEntry(const std::string& Text, const char* Key) {
  return Trim(ConnectionKey(Text, Key));
}

/// The file a SQLite driver opens, read as the driver reads its string: the first entry whose
/// name is DATABASE (any case, nothing around it), up to the next ";" as written; braces mean
/// nothing to it, and it knows no DBQ. False when it finds none: the driver then takes its
/// data source's file, or without one the whole string as a file name.
bool SQLiteDatabaseFile(const std::string& Text, std::string& File) {
  std::size_t I = 0;
  while (I < Text.size()) {
    while (I < Text.size() && Text[I] == ';') ++I;
    const std::size_t Eq = Text.find('=', I);
    if (Eq == std::string::npos) return false;
    const std::size_t End = std::min(Text.find(';', Eq), Text.size());
    if (SameText(Text.substr(I, Eq - I), "database")) {
      File = Text.substr(Eq + 1, End - Eq - 1);
      return true;
    }
    I = End;
  }
  return false;
}

/// The dialect whose URIs have the scheme Name (lower case); nullptr when there is none.
const TDialect* DialectOfScheme(const std::string& Name) {
  for (const TDialect* D : Dialects().All())
    for (const std::string& Scheme : D->URISchemes)
      if (Scheme == Name) return D;
  return nullptr;
}

bool ReachedByURI(const TDialect& D) {
  return !D.URISchemes.empty();
}

/// The URI forms the program reads, for messages: "postgresql://, mysql:// or firebird://",
/// with the ODBC forms after them when Odbc.
std::string URIForms(bool Odbc) {
  std::vector<std::string> Forms = SchemeNames(DialectsWith(ReachedByURI));
  for (std::string& Form : Forms) Form += "://";
  if (Odbc) Forms.insert(Forms.end(), {"odbc://DSN", "odbc:CONNECTION-STRING"});
  return ListText(Forms);
}

}  // namespace

TDatabaseURI ParseURI(const std::string& Option, const std::string& Text, bool Odbc) {
  TDatabaseURI U;
  const std::size_t Scheme = Text.find("://");
  if (Scheme == std::string::npos)
    throw TUsageError{Option +
                      ": not a database URI (scheme://user:password@host:port/db): " + Text};
  const std::string Name = LowerCase(Text.substr(0, Scheme));
  const TDialect* Dialect = DialectOfScheme(Name);
  if (!Dialect)
    throw TUsageError{Option + ": unknown scheme \"" + Name + "\" (" + URIForms(Odbc) + ")"};
  U.Dialect = Dialect;
  std::string Rest = Text.substr(Scheme + 3);
  const std::size_t Slash = Rest.find('/');
  std::string Authority = Rest.substr(0, Slash);
  std::string Path = Slash == std::string::npos ? std::string() : Rest.substr(Slash + 1);
  if (const std::size_t At = Authority.rfind('@'); At != std::string::npos) {
    const std::string Cred = Authority.substr(0, At);
    Authority = Authority.substr(At + 1);
    const std::size_t Colon = Cred.find(':');
    U.User = PercentDecode(Cred.substr(0, Colon));
    if (Colon != std::string::npos) U.Password = PercentDecode(Cred.substr(Colon + 1));
  }
  // An IPv6 address is written in brackets, which are the URI's, not the host's; its colons
  // are no port's.
  std::string Bracketed;
  if (!Authority.empty() && Authority.front() == '[') {
    const std::size_t Close = Authority.find(']');
    if (Close == std::string::npos || (Close + 1 < Authority.size() && Authority[Close + 1] != ':'))
      throw TUsageError{Option + ": an IPv6 host is [address] or [address]:port in " + Text};
    Bracketed = Authority.substr(1, Close - 1);
    Authority.erase(0, Close + 1);
  }
  if (const std::size_t Colon = Authority.rfind(':'); Colon != std::string::npos) {
    U.Port = PortNumber(Authority.substr(Colon + 1));
    if (U.Port == 0)
      throw TUsageError{Option + ": not a port number (1 to 65535, decimal digits only) in " +
                        Text};
    Authority = Authority.substr(0, Colon);
  }
  U.Host = Bracketed.empty() ? Authority : Bracketed;
  // Without a host each client goes its own way around the server's password check: the
  // Firebird client opens the file through its in-process engine, libpq and the MariaDB client
  // take a local socket where the server may trust the system user. A URI says where the
  // server is; "localhost" will do.
  if (Trim(U.Host).empty())
    throw TUsageError{Option +
                      ": the URI names no host (write localhost for this machine): " + Text};
  if (Dialect->DatabaseOfPath) Path = Dialect->DatabaseOfPath(Path);
  U.Database = PercentDecode(Path);
  if (U.Database.empty()) throw TUsageError{Option + ": the URI names no database: " + Text};
  RefuseNUL(Option, {{"user", &U.User}, {"password", &U.Password}, {"database", &U.Database}});
  return U;
}

TDatabaseURI ParseDataSource(const std::string& Option, const std::string& Text) {
  if (!SameText(Text.substr(0, 5), "odbc:")) return ParseURI(Option, Text, true);
  TDatabaseURI U;
  U.Dialect = FindDialect(dbCustomOLEDB);
  if (Text.compare(5, 2, "//") == 0) {
    U.Database = PercentDecode(Text.substr(7));
    if (U.Database.empty()) throw TUsageError{Option + ": odbc:// names no data source"};
    RefuseNUL(Option, {{"data source", &U.Database}});
    U.ConnectionString = "DSN=" + U.Database;
    return U;
  }
  U.ConnectionString = Text.substr(5);
  if (Trim(U.ConnectionString).empty())
    throw TUsageError{Option + ": odbc: is followed by no connection string"};
  // A connection string without a data source or a server leaves the driver to pick a local
  // way in (a socket, an in-process engine), as a hostless URI would.
  bool Located = false;
  for (const char* Key : {"DSN", "SERVER", "SERVERNAME", "HOST", "HOSTNAME"})
    Located = Located || !ConnectionStringEntry(U.ConnectionString, Key).empty();
  // A driver of database files (SQLite, Access) opens the file it reads from its own entries,
  // whatever server the string names; there is no server whose password check could be gone
  // around. It must exist: the SQLite driver makes a new empty file (a side read as empty),
  // the Access one fails without saying why.
  const std::string Driver = ConnectionStringEntry(U.ConnectionString, "DRIVER");
  const bool SQLite = ContainsText(Driver, "sqlite");
  const bool Access = ContainsText(Driver, "mdb") || ContainsText(Driver, "access");
  std::string File;
  if (SQLite || Access) {
    bool Named = SQLite && SQLiteDatabaseFile(U.ConnectionString, File);
    if (Access) {
      // The file the stand-in reads (AccessFileOf): DBQ before DATABASE.
      File = ConnectionStringEntry(U.ConnectionString, "DBQ");
      if (File.empty()) File = ConnectionStringEntry(U.ConnectionString, "DATABASE");
      Named = !File.empty();
    }
    if (Named && !FileExists(File))
      throw TUsageError{Option + ": the database file does not exist: " + File};
    Located = Named || !ConnectionStringEntry(U.ConnectionString, "DSN").empty();
    if (!Located)
      throw TUsageError{Option +
                        ": the ODBC connection string names no database file of its "
                        "file driver (" +
                        (SQLite ? "Database" : "Dbq") + "=...) and no data source (DSN=...)"};
  }
  if (!Located)
    throw TUsageError{Option +
                      ": the ODBC connection string names no server (Server=...), no data "
                      "source (DSN=...) and no database file of a file driver (Dbq=...)"};
  if (Access) U.Dialect = FindDialect(dbMSAccess);
  // The name messages give the database: the file, else its DATABASE or DBQ entry, else its
  // DSN.
  U.Database = File;
  if (U.Database.empty()) U.Database = ConnectionStringEntry(U.ConnectionString, "DATABASE");
  if (U.Database.empty()) U.Database = ConnectionStringEntry(U.ConnectionString, "DBQ");
  if (U.Database.empty()) U.Database = ConnectionStringEntry(U.ConnectionString, "DSN");
  return U;
}

std::unique_ptr<TQELConnection> MakeConnection(const TDatabaseURI& U) {
  auto C = std::make_unique<TQELConnection>(nullptr);
  C->SetConnectionType(U.ConnectionType());
  C->SetDatabaseType(U.DatabaseType());
  TConnectionOptions& O = C->GetConnectionOptions();
  O.HostName = U.Host;
  O.Port = U.Port;
  O.UserName = U.User;
  O.Password = U.Password;
  O.SetDatabaseName(U.Database);
  O.ConnectionString = U.ConnectionString;
  if (U.Dialect && U.Dialect->SetUpConnection) U.Dialect->SetUpConnection(*C);
  // Connection failures come back as the comparer's errors; nothing is shown twice.
  C->OnErrorMessage = [](TObject*, const std::string&) {};
  return C;
}

std::unique_ptr<TCustomDBExtract> MakeCatalogExtractor(TDatabaseType DatabaseType) {
  const TDialect* D = FindDialect(DatabaseType);
  return D && D->MakeCatalogExtractor ? D->MakeCatalogExtractor(nullptr) : nullptr;
}

TconnectionType TDatabaseURI::ConnectionType() const {
  return Dialect ? Dialect->ConnectionType : cnAbstract;
}

TDatabaseType TDatabaseURI::DatabaseType() const {
  return Dialect ? Dialect->DatabaseType : dbAbstract;
}

// ---------------------------------------------------------------------------------------------
// Lists of dialects

std::vector<const TDialect*> DialectsWith(const std::function<bool(const TDialect&)>& Keep) {
  std::vector<const TDialect*> R;
  for (const TDialect* D : Dialects().All())
    if (Keep(*D)) R.push_back(D);
  return R;
}

std::string ListText(const std::vector<std::string>& Items, const std::string& Last) {
  std::string R;
  for (std::size_t I = 0; I < Items.size(); ++I)
    R += (I == 0 ? "" : I + 1 == Items.size() ? Last : ", ") + Items[I];
  return R;
}

std::vector<std::string> DialectNames(const std::vector<const TDialect*>& Dialects) {
  std::vector<std::string> R;
  for (const TDialect* D : Dialects) {
    std::string Name = D->Name;
    if (!D->Aliases.empty()) Name += " (" + ListText(D->Aliases, ", ") + ")";
    R.push_back(std::move(Name));
  }
  return R;
}

std::vector<std::string> SchemeNames(const std::vector<const TDialect*>& Dialects) {
  std::vector<std::string> R;
  for (const TDialect* D : Dialects)
    if (!D->URISchemes.empty()) R.push_back(D->URISchemes.front());
  return R;
}

std::string URIHelpLines() {
  std::string R;
  for (const TDialect* D : DialectsWith(ReachedByURI))
    R += (R.empty() ? "URIs: " : "      ") + D->URISchemes.front() + "://user:password@host:port/" +
         D->URIPathForm + "\n";
  return R;
}

std::string WrapText(const std::string& Text, std::size_t Indent, std::size_t Width) {
  std::string R, Line;
  bool First = true;
  for (std::size_t Start = 0;;) {
    std::size_t End = Start;
    for (int Depth = 0; End < Text.size(); ++End) {
      if (Text[End] == ' ' && Depth == 0 && Text.compare(End + 1, 1, "(") != 0) break;
      Depth += Text[End] == '(' ? 1 : Text[End] == ')' ? -1 : 0;
    }
    const std::string Word = Text.substr(Start, End - Start);
    if (!First && !Word.empty() && Line.size() + 1 + Word.size() > Width) {
      R += Line + "\n";
      Line = std::string(Indent, ' ') + Word;
    } else {
      Line += (First ? "" : " ") + Word;
    }
    First = false;
    if (End == Text.size()) break;
    Start = End + 1;
  }
  return R + Line + "\n";
}

}  // namespace varnel_cli
