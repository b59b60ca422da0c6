// Identity refusals and the key a duplicate violates, as the bridge sees them
// through unixODBC and the driver.

#include <gtest/gtest.h>

#include "testing/sqlserver_standin/driver/odbc_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/testing/sqlserver_standin/driver/odbc_client.hpp"

namespace standin::test {
namespace {

TEST(TsqlIdentityKeysOdbc, RefusalsAndDuplicateKeyNames) {
  bridge::test::TempDir folder;
  OdbcTestEnv env(folder.path());
  env.create_database("SAGE");
  Connection db;
  ASSERT_TRUE(SQL_SUCCEEDED(db.connect(env.connection_string("SAGE")))) << db.diag().message;
  // An identity beside a primary key of its own, as Sage declares some tables.
  run(db,
      "CREATE TABLE [dbo].[F_TAXE] ([cbMarq] INT IDENTITY(1,1) NOT NULL, "
      "[TA_Code] VARCHAR(5) NOT NULL, [TA_No] SMALLINT NOT NULL, [TA_Intitule] VARCHAR(35) NULL, "
      "CONSTRAINT [PK_F_TAXE] PRIMARY KEY NONCLUSTERED ([TA_Code], [TA_No]), "
      "CONSTRAINT [UQ_F_TAXE_Intitule] UNIQUE ([TA_Intitule]))");
  run(db, "INSERT INTO F_TAXE (TA_Code, TA_No, TA_Intitule) VALUES ('C20', 1, 'TVA 20')");
  run(db, "INSERT INTO F_TAXE (TA_Code, TA_No, TA_Intitule) VALUES ('C20', 2, 'TVA 10')");
  struct Case {
    const char* sql;
    const char* sqlstate;
    int native;
    const char* message;
  };
  const Case cases[] = {
      {"INSERT INTO F_TAXE (TA_Code, TA_No, TA_Intitule) VALUES ('c20 ', 1, 'Autre')", "23000",
       2627,
       "Violation of PRIMARY KEY constraint 'PK_F_TAXE'. Cannot insert duplicate key in object "
       "'dbo.F_TAXE'. The duplicate key value is (c20 , 1)."},
      {"UPDATE F_TAXE SET TA_No = 1 WHERE TA_No = 2", "23000", 2627,
       "Violation of PRIMARY KEY constraint 'PK_F_TAXE'. Cannot insert duplicate key in object "
       "'dbo.F_TAXE'. The duplicate key value is (C20, 1)."},
      {"INSERT INTO F_TAXE (TA_Code, TA_No, TA_Intitule) VALUES ('C5', 1, 'tva 20')", "23000", 2627,
       "Violation of UNIQUE KEY constraint 'UQ_F_TAXE_Intitule'. Cannot insert duplicate key in "
       "object 'dbo.F_TAXE'. The duplicate key value is (tva 20)."},
      {"UPDATE F_TAXE SET cbMarq = 7 WHERE TA_No = 1", "42000", 8102,
       "Cannot update identity column 'cbMarq'."},
      {"INSERT INTO F_TAXE (cbMarq, TA_Code, TA_No) VALUES (7, 'C7', 1)", "23000", 544,
       "Cannot insert explicit value for identity column in table 'F_TAXE' when "
       "IDENTITY_INSERT is set to OFF."},
  };
  const std::string prefix = "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Statement stmt(db);
    EXPECT_EQ(stmt.execute(c.sql), SQL_ERROR);
    Diag d = stmt.diag();
    EXPECT_EQ(d.sqlstate, c.sqlstate);
    EXPECT_EQ(d.native, c.native);
    EXPECT_EQ(d.message, prefix + c.message);
  }
  // Nothing refused was written; the identity kept numbering on its own.
  EXPECT_EQ(query(db, "SELECT cbMarq, TA_Code, TA_No FROM F_TAXE ORDER BY cbMarq"),
            (std::vector<Row>{{"1", "C20", "1"}, {"2", "C20", "2"}}));
}

}  // namespace
}  // namespace standin::test
