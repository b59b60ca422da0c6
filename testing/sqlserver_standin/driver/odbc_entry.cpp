// The exported ODBC entry points: each checks its handle, clears the handle's
// diagnostics, runs the handle object's operation and turns a thrown error
// into a diagnostic record.

#include <cstring>
#include <mutex>
#include <set>

#include "testing/sqlserver_standin/driver/handles.hpp"

using namespace standin::odbc;

namespace {

// Statements are also freed by SQLDisconnect, and the manager may free them
// again afterwards: the registry tells live handles from released ones.
std::mutex statements_mutex;
std::set<Statement*> statements;

Statement* live_statement(SQLHANDLE h) {
  std::lock_guard lock(statements_mutex);
  auto* s = static_cast<Statement*>(h);
  return statements.count(s) ? s : nullptr;
}

void free_statements_of(Connection* c) {
  std::lock_guard lock(statements_mutex);
  for (auto it = statements.begin(); it != statements.end();) {
    if (&(*it)->connection == c) {
      delete *it;
      it = statements.erase(it);
    } else {
      ++it;
    }
  }
}

template <typename F>
SQLRETURN guarded(Diagnostics& diag, F&& body) {
  diag.clear();
  try {
    return body();
  } catch (const DriverError& e) {
    diag.add(e.sqlstate, e.native, e.message);
  } catch (const standin::SqlServerError& e) {
    diag.add(e.sqlstate(), e.native(), std::string(kServerPrefix) + e.what());
  } catch (const std::exception& e) {
    diag.add("HY000", 0, std::string(kDriverPrefix) + "Stand-in: " + e.what());
  }
  return SQL_ERROR;
}

// Copies `text` into an application string buffer (byte length), reporting truncation.
SQLRETURN copy_out(const std::string& text, SQLPOINTER target, SQLLEN buffer_length, SQLLEN* length,
                   Diagnostics& diag) {
  if (length) *length = static_cast<SQLLEN>(text.size());
  if (target && buffer_length > 0) {
    size_t n = std::min(text.size(), static_cast<size_t>(buffer_length - 1));
    std::memcpy(target, text.data(), n);
    static_cast<char*>(target)[n] = '\0';
    if (n < text.size()) {
      diag.add("01004", 0, std::string(kDriverPrefix) + "String data, right truncated");
      return SQL_SUCCESS_WITH_INFO;
    }
  }
  return SQL_SUCCESS;
}

SQLRETURN copy_out_small(const std::string& text, SQLPOINTER target, SQLSMALLINT buffer_length,
                         SQLSMALLINT* length, Diagnostics& diag) {
  SQLLEN full = 0;
  SQLRETURN rc = copy_out(text, target, buffer_length, &full, diag);
  if (length) *length = static_cast<SQLSMALLINT>(full);
  return rc;
}

std::string in_text(SQLCHAR* text, SQLINTEGER length) {
  if (!text) return {};
  auto* p = reinterpret_cast<const char*>(text);
  return length == SQL_NTS ? std::string(p) : std::string(p, static_cast<size_t>(length));
}

struct Described {
  SQLSMALLINT sql_type;
  SQLULEN size;
  SQLSMALLINT digits;
  const char* name;
};

Described describe(const standin::TypeInfo& t) {
  using standin::SqlType;
  switch (t.type) {
    case SqlType::Integer:
      return {SQL_INTEGER, 10, 0, "int"};
    case SqlType::BigInt:
      return {SQL_BIGINT, 19, 0, "bigint"};
    case SqlType::SmallInt:
      return {SQL_SMALLINT, 5, 0, "smallint"};
    case SqlType::Bit:
      return {SQL_BIT, 1, 0, "bit"};
    case SqlType::Float:
      return {SQL_FLOAT, 53, 0, "float"};
    case SqlType::Decimal:
      return {SQL_DECIMAL, static_cast<SQLULEN>(t.precision), static_cast<SQLSMALLINT>(t.scale),
              "decimal"};
    case SqlType::DateTime:
      return {SQL_TYPE_TIMESTAMP, 23, 3, "datetime"};
    case SqlType::Date:
      return {SQL_TYPE_DATE, 10, 0, "date"};
    case SqlType::Text:
      break;
  }
  if (t.binary)
    return {static_cast<SQLSMALLINT>(t.length > 0 ? SQL_VARBINARY : SQL_LONGVARBINARY),
            static_cast<SQLULEN>(t.length), 0, "varbinary"};
  return {SQL_WVARCHAR, static_cast<SQLULEN>(t.length), 0, "nvarchar"};
}

constexpr SQLUSMALLINT kSupported[] = {
    SQL_API_SQLALLOCHANDLE,    SQL_API_SQLFREEHANDLE,    SQL_API_SQLFREESTMT,
    SQL_API_SQLSETENVATTR,     SQL_API_SQLGETENVATTR,    SQL_API_SQLSETCONNECTATTR,
    SQL_API_SQLGETCONNECTATTR, SQL_API_SQLDRIVERCONNECT, SQL_API_SQLDISCONNECT,
    SQL_API_SQLEXECDIRECT,     SQL_API_SQLPREPARE,       SQL_API_SQLEXECUTE,
    SQL_API_SQLBINDPARAMETER,  SQL_API_SQLNUMPARAMS,     SQL_API_SQLDESCRIBEPARAM,
    SQL_API_SQLNUMRESULTCOLS,  SQL_API_SQLDESCRIBECOL,   SQL_API_SQLCOLATTRIBUTE,
    SQL_API_SQLBINDCOL,        SQL_API_SQLFETCH,         SQL_API_SQLFETCHSCROLL,
    SQL_API_SQLGETDATA,        SQL_API_SQLROWCOUNT,      SQL_API_SQLMORERESULTS,
    SQL_API_SQLENDTRAN,        SQL_API_SQLGETSTMTATTR,   SQL_API_SQLSETSTMTATTR,
    SQL_API_SQLGETDIAGREC,     SQL_API_SQLGETDIAGFIELD,  SQL_API_SQLGETINFO,
    SQL_API_SQLGETFUNCTIONS,   SQL_API_SQLCANCEL,        SQL_API_SQLCLOSECURSOR};

const Diagnostics* diagnostics_of(SQLSMALLINT type, SQLHANDLE handle) {
  if (!handle) return nullptr;
  switch (type) {
    case SQL_HANDLE_ENV:
      return &static_cast<Environment*>(handle)->diag;
    case SQL_HANDLE_DBC:
      return &static_cast<Connection*>(handle)->diag;
    case SQL_HANDLE_STMT: {
      Statement* s = live_statement(handle);
      return s ? &s->diag : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
  if (!output) return SQL_ERROR;
  switch (type) {
    case SQL_HANDLE_ENV:
      *output = new Environment;
      return SQL_SUCCESS;
    case SQL_HANDLE_DBC:
      if (!input) return SQL_INVALID_HANDLE;
      *output = new Connection(*static_cast<Environment*>(input));
      return SQL_SUCCESS;
    case SQL_HANDLE_STMT: {
      if (!input) return SQL_INVALID_HANDLE;
      auto* c = static_cast<Connection*>(input);
      if (!c->connected()) {
        c->diag.clear();
        c->diag.add("08003", 0, std::string(kDriverPrefix) + "Connection does not exist");
        return SQL_ERROR;
      }
      auto* s = new Statement(*c);
      std::lock_guard lock(statements_mutex);
      statements.insert(s);
      *output = s;
      return SQL_SUCCESS;
    }
    default:
      return SQL_ERROR;
  }
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
  if (!handle) return SQL_INVALID_HANDLE;
  switch (type) {
    case SQL_HANDLE_ENV:
      delete static_cast<Environment*>(handle);
      return SQL_SUCCESS;
    case SQL_HANDLE_DBC: {
      auto* c = static_cast<Connection*>(handle);
      free_statements_of(c);
      delete c;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
      std::lock_guard lock(statements_mutex);
      auto* s = static_cast<Statement*>(handle);
      if (statements.erase(s)) delete s;
      return SQL_SUCCESS;
    }
    default:
      return SQL_SUCCESS;  // descriptors belong to their statement
  }
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT handle, SQLUSMALLINT option) {
  if (option == SQL_DROP) return SQLFreeHandle(SQL_HANDLE_STMT, handle);
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (option == SQL_CLOSE) s->close_cursor();
    if (option == SQL_UNBIND) s->bound_columns.clear();
    if (option == SQL_RESET_PARAMS) s->params.clear();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV handle, SQLINTEGER attribute, SQLPOINTER value,
                                SQLINTEGER) {
  if (!handle) return SQL_INVALID_HANDLE;
  auto* env = static_cast<Environment*>(handle);
  env->diag.clear();
  if (attribute == SQL_ATTR_ODBC_VERSION)
    env->odbc_version = static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(value));
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                SQLINTEGER* length) {
  if (!handle) return SQL_INVALID_HANDLE;
  auto* env = static_cast<Environment*>(handle);
  return guarded(env->diag, [&]() -> SQLRETURN {
    SQLINTEGER v = 0;
    if (attribute == SQL_ATTR_ODBC_VERSION)
      v = env->odbc_version;
    else if (attribute == SQL_ATTR_CONNECTION_POOLING)
      v = SQL_CP_OFF;
    else if (attribute == SQL_ATTR_OUTPUT_NTS)
      v = SQL_TRUE;
    else
      throw driver_error("HY092", "Invalid attribute/option identifier");
    if (value) std::memcpy(value, &v, sizeof v);
    if (length) *length = sizeof v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER) {
  if (!handle) return SQL_INVALID_HANDLE;
  auto* c = static_cast<Connection*>(handle);
  return guarded(c->diag, [&]() -> SQLRETURN {
    auto number = static_cast<SQLUINTEGER>(reinterpret_cast<SQLULEN>(value));
    switch (attribute) {
      case SQL_ATTR_AUTOCOMMIT:
        c->set_autocommit(number == SQL_AUTOCOMMIT_ON);
        break;
      case SQL_ATTR_LOGIN_TIMEOUT:
        c->login_timeout = number;
        break;
      case SQL_ATTR_CONNECTION_TIMEOUT:
        c->connection_timeout = number;
        break;
      default:
        break;  // isolation, access mode, packet size...: accepted, nothing to change
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER buffer_length, SQLINTEGER* length) {
  if (!handle) return SQL_INVALID_HANDLE;
  auto* c = static_cast<Connection*>(handle);
  return guarded(c->diag, [&]() -> SQLRETURN {
    SQLUINTEGER v = 0;
    switch (attribute) {
      case SQL_ATTR_AUTOCOMMIT:
        v = c->autocommit() ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        break;
      case SQL_ATTR_LOGIN_TIMEOUT:
        v = c->login_timeout;
        break;
      case SQL_ATTR_CONNECTION_TIMEOUT:
        v = c->connection_timeout;
        break;
      case SQL_ATTR_TXN_ISOLATION:
        v = SQL_TXN_READ_COMMITTED;
        break;
      case SQL_ATTR_ACCESS_MODE:
        v = SQL_MODE_READ_WRITE;
        break;
      case SQL_ATTR_CONNECTION_DEAD:
        v = c->connected() ? SQL_CD_FALSE : SQL_CD_TRUE;
        break;
      case SQL_ATTR_CURRENT_CATALOG: {
        SQLLEN full = 0;
        SQLRETURN rc = copy_out(c->session().database, value, buffer_length, &full, c->diag);
        if (length) *length = static_cast<SQLINTEGER>(full);
        return rc;
      }
      default:
        throw driver_error("HY092", "Invalid attribute/option identifier");
    }
    if (value) std::memcpy(value, &v, sizeof v);
    if (length) *length = sizeof v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC handle, SQLHWND, SQLCHAR* in, SQLSMALLINT in_length,
                                   SQLCHAR* out, SQLSMALLINT out_max, SQLSMALLINT* out_length,
                                   SQLUSMALLINT) {
  if (!handle) return SQL_INVALID_HANDLE;
  auto* c = static_cast<Connection*>(handle);
  return guarded(c->diag, [&]() -> SQLRETURN {
    c->connect(in_text(in, in_length));
    return copy_out_small(c->connection_string(), out, out_max, out_length, c->diag);
  });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC handle) {
  if (!handle) return SQL_INVALID_HANDLE;
  auto* c = static_cast<Connection*>(handle);
  return guarded(c->diag, [&]() -> SQLRETURN {
    c->disconnect();
    free_statements_of(c);
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) {
  if (!handle) return SQL_INVALID_HANDLE;
  if (type != SQL_HANDLE_DBC) return SQL_SUCCESS;  // the manager calls each connection itself
  auto* c = static_cast<Connection*>(handle);
  return guarded(c->diag, [&]() -> SQLRETURN {
    c->end_transaction(completion == SQL_COMMIT);
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    s->prepare(in_text(text, length));
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT handle) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    s->execute();
    return s->diag.records().empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
  });
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    s->prepare(in_text(text, length));
    s->execute();
    return s->diag.records().empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
  });
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT io_type,
                                   SQLSMALLINT c_type, SQLSMALLINT sql_type, SQLULEN column_size,
                                   SQLSMALLINT digits, SQLPOINTER data, SQLLEN buffer_length,
                                   SQLLEN* indicator) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (number < 1) throw driver_error("07009", "Invalid descriptor index");
    if (io_type != SQL_PARAM_INPUT) throw driver_error("HYC00", "Optional feature not implemented");
    s->params[number] = {c_type, sql_type, column_size, digits, data, buffer_length, indicator};
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT handle, SQLSMALLINT* count) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (count) *count = static_cast<SQLSMALLINT>(s->parameter_count());
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT* sql_type,
                                   SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (number < 1 || number > s->parameter_count())
      throw driver_error("07009", "Invalid descriptor index");
    // Parameters are untyped in SQLite: describe them as the widest text.
    if (sql_type) *sql_type = SQL_WVARCHAR;
    if (size) *size = 4000;
    if (digits) *digits = 0;
    if (nullable) *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (count) *count = s->result_columns();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT handle, SQLUSMALLINT number, SQLCHAR* name,
                                 SQLSMALLINT name_max, SQLSMALLINT* name_length,
                                 SQLSMALLINT* sql_type, SQLULEN* size, SQLSMALLINT* digits,
                                 SQLSMALLINT* nullable) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    const ColumnInfo& col = s->column(number);
    Described d = describe(col.type);
    if (sql_type) *sql_type = d.sql_type;
    if (size) *size = d.size;
    if (digits) *digits = d.digits;
    if (nullable) *nullable = SQL_NULLABLE;
    return copy_out_small(col.name, name, name_max, name_length, s->diag);
  });
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT handle, SQLUSMALLINT number, SQLUSMALLINT field,
                                  SQLPOINTER text, SQLSMALLINT text_max, SQLSMALLINT* text_length,
                                  SQLLEN* numeric) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
      if (numeric) *numeric = s->result_columns();
      return SQL_SUCCESS;
    }
    const ColumnInfo& col = s->column(number);
    Described d = describe(col.type);
    SQLLEN n = 0;
    switch (field) {
      case SQL_DESC_NAME:
      case SQL_DESC_LABEL:
      case SQL_DESC_BASE_COLUMN_NAME:
      case SQL_COLUMN_NAME:
        return copy_out_small(col.name, text, text_max, text_length, s->diag);
      case SQL_DESC_TYPE_NAME:
        return copy_out_small(d.name, text, text_max, text_length, s->diag);
      case SQL_DESC_TYPE:
      case SQL_DESC_CONCISE_TYPE:
        n = d.sql_type;
        break;
      case SQL_DESC_LENGTH:
      case SQL_DESC_PRECISION:
      case SQL_COLUMN_LENGTH:
      case SQL_COLUMN_PRECISION:
        n = static_cast<SQLLEN>(d.size);
        break;
      case SQL_DESC_OCTET_LENGTH:
        n = d.sql_type == SQL_WVARCHAR ? static_cast<SQLLEN>(d.size) * 2
                                       : static_cast<SQLLEN>(d.size);
        break;
      case SQL_DESC_DISPLAY_SIZE:
        n = static_cast<SQLLEN>(d.size) + (d.sql_type == SQL_DECIMAL ? 2 : 0);
        break;
      case SQL_DESC_SCALE:
      case SQL_COLUMN_SCALE:
        n = d.digits;
        break;
      case SQL_DESC_NULLABLE:
      case SQL_COLUMN_NULLABLE:
        n = SQL_NULLABLE;
        break;
      case SQL_DESC_UNSIGNED:
        n = d.sql_type == SQL_BIT ? SQL_TRUE : SQL_FALSE;
        break;
      default:
        throw driver_error("HY091", "Invalid descriptor field identifier");
    }
    if (numeric) *numeric = n;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT c_type,
                             SQLPOINTER data, SQLLEN buffer_length, SQLLEN* indicator) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (number < 1) throw driver_error("07009", "Invalid descriptor index");
    if (data == nullptr && indicator == nullptr) {
      s->bound_columns.erase(number);
    } else {
      s->bound_columns[number] = {c_type, data, buffer_length, indicator};
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT handle) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN { return s->fetch(); });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT handle, SQLSMALLINT orientation, SQLLEN) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (orientation != SQL_FETCH_NEXT) throw driver_error("HY106", "Fetch type out of range");
    return s->fetch();
  });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT c_type,
                             SQLPOINTER target, SQLLEN buffer_length, SQLLEN* indicator) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    return s->get_data(number, c_type, target, buffer_length, indicator);
  });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT handle, SQLLEN* count) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (count) *count = s->row_count();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT handle) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    s->close_cursor();  // one result per statement
    return SQL_NO_DATA;
  });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT handle) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    if (!s->cursor_open()) throw driver_error("24000", "Invalid cursor state");
    s->close_cursor();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT handle) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  if (s->busy) s->cancel_requested = true;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    auto number = reinterpret_cast<SQLULEN>(value);
    switch (attribute) {
      case SQL_ATTR_PARAMSET_SIZE:
        s->paramset_size = number;
        break;
      case SQL_ATTR_PARAMS_PROCESSED_PTR:
        s->params_processed = static_cast<SQLULEN*>(value);
        break;
      case SQL_ATTR_PARAM_STATUS_PTR:
        s->param_status = static_cast<SQLUSMALLINT*>(value);
        break;
      case SQL_ATTR_PARAM_BIND_TYPE:
        s->param_bind_type = number;
        break;
      case SQL_ATTR_ROW_ARRAY_SIZE:
      case SQL_ROWSET_SIZE:
        s->row_array_size = number;
        break;
      case SQL_ATTR_ROWS_FETCHED_PTR:
        s->rows_fetched = static_cast<SQLULEN*>(value);
        break;
      case SQL_ATTR_ROW_STATUS_PTR:
        s->row_status = static_cast<SQLUSMALLINT*>(value);
        break;
      case SQL_ATTR_ROW_BIND_TYPE:
        s->row_bind_type = number;
        break;
      case SQL_ATTR_QUERY_TIMEOUT:
        s->query_timeout = number;
        break;
      case SQL_ATTR_ROW_BIND_OFFSET_PTR:
      case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
        if (value) throw driver_error("HYC00", "Optional feature not implemented");
        break;
      default:
        break;  // cursor type, concurrency...: the forward-only read-only cursor stays
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER, SQLINTEGER* length) {
  Statement* s = live_statement(handle);
  if (!s) return SQL_INVALID_HANDLE;
  return guarded(s->diag, [&]() -> SQLRETURN {
    SQLULEN v = 0;
    SQLPOINTER p = nullptr;
    bool pointer = false;
    switch (attribute) {
      case SQL_ATTR_APP_ROW_DESC:
      case SQL_ATTR_APP_PARAM_DESC:
      case SQL_ATTR_IMP_ROW_DESC:
      case SQL_ATTR_IMP_PARAM_DESC:
        p = &s->descriptors[attribute - SQL_ATTR_APP_ROW_DESC];
        pointer = true;
        break;
      case SQL_ATTR_PARAMSET_SIZE:
        v = s->paramset_size;
        break;
      case SQL_ATTR_PARAMS_PROCESSED_PTR:
        p = s->params_processed;
        pointer = true;
        break;
      case SQL_ATTR_PARAM_STATUS_PTR:
        p = s->param_status;
        pointer = true;
        break;
      case SQL_ATTR_PARAM_BIND_TYPE:
        v = s->param_bind_type;
        break;
      case SQL_ATTR_ROW_ARRAY_SIZE:
      case SQL_ROWSET_SIZE:
        v = s->row_array_size;
        break;
      case SQL_ATTR_ROWS_FETCHED_PTR:
        p = s->rows_fetched;
        pointer = true;
        break;
      case SQL_ATTR_ROW_STATUS_PTR:
        p = s->row_status;
        pointer = true;
        break;
      case SQL_ATTR_ROW_BIND_TYPE:
        v = s->row_bind_type;
        break;
      case SQL_ATTR_QUERY_TIMEOUT:
        v = s->query_timeout;
        break;
      case SQL_ATTR_CURSOR_TYPE:
        v = SQL_CURSOR_FORWARD_ONLY;
        break;
      case SQL_ATTR_CONCURRENCY:
        v = SQL_CONCUR_READ_ONLY;
        break;
      case SQL_ATTR_MAX_ROWS:
      case SQL_ATTR_MAX_LENGTH:
      case SQL_ATTR_ROW_NUMBER:
        v = 0;
        break;
      default:
        throw driver_error("HY092", "Invalid attribute/option identifier");
    }
    if (value) {
      if (pointer)
        std::memcpy(value, &p, sizeof p);
      else
        std::memcpy(value, &v, sizeof v);
    }
    if (length) *length = pointer ? sizeof p : sizeof v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                SQLCHAR* sqlstate, SQLINTEGER* native, SQLCHAR* message,
                                SQLSMALLINT message_max, SQLSMALLINT* message_length) {
  const Diagnostics* diag = diagnostics_of(type, handle);
  if (!diag) return SQL_INVALID_HANDLE;
  if (record < 1) return SQL_ERROR;
  if (static_cast<size_t>(record) > diag->records().size()) return SQL_NO_DATA;
  const DiagRecord& r = diag->records()[record - 1];
  if (sqlstate) std::memcpy(sqlstate, r.sqlstate.c_str(), 6);
  if (native) *native = r.native;
  Diagnostics unused;
  return copy_out_small(r.message, message, message_max, message_length, unused);
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                  SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT info_max,
                                  SQLSMALLINT* info_length) {
  const Diagnostics* diag = diagnostics_of(type, handle);
  if (!diag) return SQL_INVALID_HANDLE;
  Diagnostics unused;
  auto put_int = [&](SQLINTEGER v) {
    if (info) std::memcpy(info, &v, sizeof v);
    return SQL_SUCCESS;
  };
  if (field == SQL_DIAG_NUMBER) return put_int(static_cast<SQLINTEGER>(diag->records().size()));
  if (field == SQL_DIAG_RETURNCODE) return put_int(SQL_SUCCESS);
  if (field == SQL_DIAG_ROW_COUNT || field == SQL_DIAG_CURSOR_ROW_COUNT) {
    SQLLEN count = 0;
    if (type == SQL_HANDLE_STMT) count = static_cast<Statement*>(handle)->row_count();
    if (info) std::memcpy(info, &count, sizeof count);
    return SQL_SUCCESS;
  }
  if (record < 1 || static_cast<size_t>(record) > diag->records().size()) return SQL_NO_DATA;
  const DiagRecord& r = diag->records()[record - 1];
  switch (field) {
    case SQL_DIAG_SQLSTATE:
      return copy_out_small(r.sqlstate, info, info_max, info_length, unused);
    case SQL_DIAG_NATIVE:
      return put_int(r.native);
    case SQL_DIAG_MESSAGE_TEXT:
      return copy_out_small(r.message, info, info_max, info_length, unused);
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
      return copy_out_small(r.sqlstate.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075", info,
                            info_max, info_length, unused);
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
      return copy_out_small("", info, info_max, info_length, unused);
    case SQL_DIAG_ROW_NUMBER:
    case SQL_DIAG_COLUMN_NUMBER: {
      SQLLEN unknown = SQL_NO_ROW_NUMBER;
      if (info) std::memcpy(info, &unknown, sizeof unknown);
      return SQL_SUCCESS;
    }
    default:
      return SQL_ERROR;
  }
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC handle, SQLUSMALLINT function, SQLUSMALLINT* supported) {
  if (!handle) return SQL_INVALID_HANDLE;
  if (!supported) return SQL_ERROR;
  if (function == SQL_API_ODBC3_ALL_FUNCTIONS) {
    std::memset(supported, 0, sizeof(SQLUSMALLINT) * SQL_API_ODBC3_ALL_FUNCTIONS_SIZE);
    for (SQLUSMALLINT f : kSupported)
      supported[f >> 4] |= static_cast<SQLUSMALLINT>(1 << (f & 0xF));
  } else if (function == SQL_API_ALL_FUNCTIONS) {
    std::memset(supported, 0, sizeof(SQLUSMALLINT) * 100);
    for (SQLUSMALLINT f : kSupported)
      if (f < 100) supported[f] = SQL_TRUE;
  } else {
    *supported = SQL_FALSE;
    for (SQLUSMALLINT f : kSupported)
      if (f == function) *supported = SQL_TRUE;
  }
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value,
                             SQLSMALLINT value_max, SQLSMALLINT* length) {
  if (!handle) return SQL_INVALID_HANDLE;
  auto* c = static_cast<Connection*>(handle);
  return guarded(c->diag, [&]() -> SQLRETURN {
    auto text = [&](const std::string& t) {
      return copy_out_small(t, value, value_max, length, c->diag);
    };
    auto u16 = [&](SQLUSMALLINT v) {
      if (value) std::memcpy(value, &v, sizeof v);
      if (length) *length = sizeof v;
      return SQL_SUCCESS;
    };
    auto u32 = [&](SQLUINTEGER v) {
      if (value) std::memcpy(value, &v, sizeof v);
      if (length) *length = sizeof v;
      return SQL_SUCCESS;
    };
    switch (type) {
      case SQL_DRIVER_ODBC_VER:
        return text("03.80");
      case SQL_DRIVER_NAME:
        return text("libsqlserver_standin.so");
      case SQL_DRIVER_VER:
        return text("18.00.0001");
      case SQL_DBMS_NAME:
        return text("Microsoft SQL Server");
      case SQL_DBMS_VER:
        return text("16.00.1000");
      case SQL_DATABASE_NAME:
        return text(c->session().database);
      case SQL_SERVER_NAME:
      case SQL_DATA_SOURCE_NAME:
      case SQL_USER_NAME:
        return text("");
      case SQL_DATA_SOURCE_READ_ONLY:
        return text("N");
      case SQL_IDENTIFIER_QUOTE_CHAR:
        return text("\"");
      case SQL_CURSOR_COMMIT_BEHAVIOR:
      case SQL_CURSOR_ROLLBACK_BEHAVIOR:
        return u16(SQL_CB_CLOSE);
      case SQL_TXN_CAPABLE:
        return u16(SQL_TC_ALL);
      case SQL_MAX_CONCURRENT_ACTIVITIES:
      case SQL_MAX_DRIVER_CONNECTIONS:
        return u16(0);
      case SQL_DEFAULT_TXN_ISOLATION:
      case SQL_TXN_ISOLATION_OPTION:
        return u32(SQL_TXN_READ_COMMITTED);
      case SQL_GETDATA_EXTENSIONS:
        return u32(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND);
      case SQL_PARAM_ARRAY_ROW_COUNTS:
        return u32(SQL_PARC_NO_BATCH);
      case SQL_PARAM_ARRAY_SELECTS:
        return u32(SQL_PAS_NO_SELECT);
      case SQL_SCROLL_OPTIONS:
        return u32(SQL_SO_FORWARD_ONLY);
      case SQL_ASYNC_MODE:
        return u32(SQL_AM_NONE);
      case SQL_ODBC_INTERFACE_CONFORMANCE:
        return u32(SQL_OIC_CORE);
      default:
        throw driver_error("HY096", "Information type out of range");
    }
  });
}

}  // extern "C"
