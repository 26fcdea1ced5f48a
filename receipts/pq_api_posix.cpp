// libpq linked with the program: its functions, their enums as ints.
#include <libpq-fe.h>

#include "receipts/pq_api.h"

namespace receipts {

// Nothing here can fail, so error is never written.
const PqApi* LoadPqApi(std::string& /*error*/) {
  // A function-local static, built on the first call; every call returns the same address. The
  // lambdas turn libpq's enum results into the ints the table declares, and a lambda without
  // captures converts to a plain function pointer. Every other member points straight at libpq's
  // function.
  static const PqApi api{
      .connect_start_params = PQconnectStartParams,
      .connect_poll = [](pg_conn* c) { return static_cast<int>(PQconnectPoll(c)); },
      .status = [](const pg_conn* c) { return static_cast<int>(PQstatus(c)); },
      .error_message = PQerrorMessage,
      .socket = PQsocket,
      .set_nonblocking = PQsetnonblocking,
      .send_query_params = PQsendQueryParams,
      .flush = PQflush,
      .consume_input = PQconsumeInput,
      .is_busy = PQisBusy,
      .get_result = PQgetResult,
      .result_status = [](const pg_result* r) { return static_cast<int>(PQresultStatus(r)); },
      .result_error_message = PQresultErrorMessage,
      .result_error_field = PQresultErrorField,
      .ntuples = PQntuples,
      .nfields = PQnfields,
      .get_value = PQgetvalue,
      .get_is_null = PQgetisnull,
      .clear = PQclear,
      .finish = PQfinish,
  };
  return &api;
}

}  // namespace receipts
