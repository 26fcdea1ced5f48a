#pragma once
// The few libpq calls the receipts' client makes, as a table of function
// pointers: on Linux the library linked with the program fills it, on
// Windows libpq.dll loaded at run time (pq_api_win32.cpp), so that one
// client serves both. Written from libpq's documented API; the enums are
// held as the ints the documentation gives. Memory libpq hands out is
// given back only through PQclear; nothing here takes a FILE*.

#include <string>

struct pg_conn;
struct pg_result;

namespace receipts {

// PostgresPollingStatusType
inline constexpr int kPollingFailed = 0;
inline constexpr int kPollingReading = 1;
inline constexpr int kPollingWriting = 2;
inline constexpr int kPollingOk = 3;
// ConnStatusType
inline constexpr int kConnectionOk = 0;
// ExecStatusType
inline constexpr int kCommandOk = 1;
inline constexpr int kTuplesOk = 2;
// PQresultErrorField's code for the SQLSTATE ('C')
inline constexpr int kDiagSqlState = 'C';

struct PqApi {
  pg_conn* (*connect_start_params)(const char* const* keywords, const char* const* values,
                                   int expand_dbname);
  int (*connect_poll)(pg_conn* conn);
  int (*status)(const pg_conn* conn);
  char* (*error_message)(const pg_conn* conn);
  int (*socket)(const pg_conn* conn);
  int (*set_nonblocking)(pg_conn* conn, int arg);
  int (*send_query_params)(pg_conn* conn, const char* command, int n_params,
                           const unsigned int* param_types, const char* const* param_values,
                           const int* param_lengths, const int* param_formats, int result_format);
  int (*flush)(pg_conn* conn);
  int (*consume_input)(pg_conn* conn);
  int (*is_busy)(pg_conn* conn);
  pg_result* (*get_result)(pg_conn* conn);
  int (*result_status)(const pg_result* res);
  char* (*result_error_message)(const pg_result* res);
  char* (*result_error_field)(const pg_result* res, int field_code);
  int (*ntuples)(const pg_result* res);
  int (*nfields)(const pg_result* res);
  char* (*get_value)(const pg_result* res, int row, int column);
  int (*get_is_null)(const pg_result* res, int row, int column);
  void (*clear)(pg_result* res);
  void (*finish)(pg_conn* conn);
};

// The library's table, loaded once; nullptr with `error` saying why (on
// Windows: libpq.dll missing, or lacking a function).
const PqApi* LoadPqApi(std::string& error);

}  // namespace receipts
