#include "run.h"

#include <ostream>

#include "iohandler.h"

void writeRun(const std::string& query, const std::vector<Table>& tables, std::ostream& os) {
  os << query << "\n\n";
  if (!os) throw IOHandler::IOEXCEPTION;
  for (const Table& table : tables) IOHandler::write(table, os);
  IOHandler::write(Table::parse(tables, query), os);
  os << '\n';
  os.flush();
  if (!os) throw IOHandler::IOEXCEPTION;
}
