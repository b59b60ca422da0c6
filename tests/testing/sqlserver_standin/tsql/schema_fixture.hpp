#pragma once

#include "tests/testing/sqlserver_standin/tsql/tsql_fixture.hpp"

namespace standin::test {

// Two small Sage-like tables created through the translator itself.
inline void create_articles(TsqlDb& db) {
  db.run(R"(CREATE TABLE [dbo].[F_ART] (
    [cbMarq] INT IDENTITY(1,1) NOT NULL,
    [AR_Ref] NVARCHAR(19) NOT NULL,
    [AR_Design] VARCHAR(69) NULL DEFAULT (''),
    [AR_Prix] DECIMAL(24,6) NULL,
    [AR_Qte] INT NULL,
    [FA_Code] VARCHAR(10) NULL,
    [AR_Date] DATETIME NULL,
    CONSTRAINT [PK_F_ART] PRIMARY KEY CLUSTERED ([cbMarq]))
  )");
  db.run("CREATE UNIQUE INDEX [IAR_REF] ON [dbo].[F_ART] ([AR_Ref])");
  const char* rows[][6] = {
      {"A1", "Chaise", "10.5", "3", "MOB", "2024-01-15 10:30:00.000"},
      {"A2", "Table", "100", "0", "MOB", "2024-02-29 00:00:00.000"},
      {"b3", "stylo", "1.25", "10", "BUR", "2024-03-31 23:59:59.997"},
  };
  for (auto& r : rows) {
    db.run(
        "INSERT INTO [dbo].[F_ART] WITH (ROWLOCK) ([AR_Ref], [AR_Design], [AR_Prix], [AR_Qte], "
        "[FA_Code], [AR_Date]) VALUES (?, ?, ?, ?, ?, ?)",
        {std::string(r[0]), std::string(r[1]), std::stod(r[2]), std::stoll(r[3]), std::string(r[4]),
         std::string(r[5]) + ""});
  }
}

}  // namespace standin::test
