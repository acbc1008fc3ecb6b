// Database URIs of the example program: scheme://user:password@host:port/database with the
// schemes the dialects register (postgresql://, mysql:// (also mariadb://), firebird://), the
// connection component made from one, and the lists of dialects the commands' texts show.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qelDBEngine.h"
#include "varnel_cli_util.h"

namespace qel {
class TCustomDBExtract;
struct TDialect;
}  // namespace qel

namespace varnel_cli {

struct TDatabaseURI {
  /// The dialect of the database: the one whose scheme the URI has; for an ODBC source OLE DB,
  /// or MS Access for its driver. Null until a URI is read.
  const qel::TDialect* Dialect = nullptr;
  std::string User, Password, Host, Database;
  int Port = 0;
  /// The ODBC connection string of an ODBC data source.
  std::string ConnectionString;

  /// The adapter and the database type of the dialect; cnAbstract and dbAbstract without one.
  qel::TconnectionType ConnectionType() const;
  qel::TDatabaseType DatabaseType() const;
};

/// Reads Text as a database URI; Option names the argument in the message of a TUsageError,
/// which names the ODBC forms too when the option takes them (Odbc).
TDatabaseURI ParseURI(const std::string& Option, const std::string& Text, bool Odbc = false);

/// Reads Text as a database URI or as an ODBC data source: "odbc://DSN" names a data source of
/// odbc.ini, "odbc:" followed by an ODBC connection string ("odbc:Driver={PostgreSQL
/// Unicode};Server=...;Database=...;UID=...;PWD=...") connects without one. An ODBC side is
/// an OLE DB source to the library (dbCustomOLEDB through the ADO adapter).
TDatabaseURI ParseDataSource(const std::string& Option, const std::string& Text);

/// A connection component (not yet connected) for the database U names. The program links and
/// registers the adapters (by including their headers), so that the connection finds one.
std::unique_ptr<qel::TQELConnection> MakeConnection(const TDatabaseURI& U);

/// The catalog extractor of a dialect; nullptr for a dialect without one.
std::unique_ptr<qel::TCustomDBExtract> MakeCatalogExtractor(qel::TDatabaseType DatabaseType);

// The lists of dialects in the commands' texts, in the order the dialects are registered.

/// The registered dialects Keep takes.
std::vector<const qel::TDialect*> DialectsWith(
    const std::function<bool(const qel::TDialect&)>& Keep);
/// Items as a list: "a, b or c", Last before the last item.
std::string ListText(const std::vector<std::string>& Items, const std::string& Last = " or ");
/// The names of Dialects, each with its other names: "postgresql (postgres)".
std::vector<std::string> DialectNames(const std::vector<const qel::TDialect*>& Dialects);
/// The first URI scheme of each of Dialects.
std::vector<std::string> SchemeNames(const std::vector<const qel::TDialect*>& Dialects);
/// The help lines of the URIs, "URIs: postgresql://user:password@host:port/database" and one
/// more, indented under it, for each further dialect reached by URI.
std::string URIHelpLines();
/// Text broken into lines at blanks (none inside parentheses or before them: "mysql
/// (mariadb)" stays on one line) of at most Width characters, each after the first indented
/// by Indent blanks; every line ends in a line break.
std::string WrapText(const std::string& Text, std::size_t Indent, std::size_t Width = 86);

}  // namespace varnel_cli
