/*
 * Sets up the SQL table with one word list meant to serve several dialects, as the aliases show.
 * Words are grouped into keywords, functions, types and literals, and the patterns add comments,
 * strings, variables, quoted names, calls and operators. Every mode is written out here instead of
 * being drawn from CommonModes. All but the block comment use one pattern that covers the whole
 * piece.
 */
#include "core/highlighter/Languages/SQLLanguage.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
SQLLanguage::SQLLanguage() {
    name = "SQL";
    aliases = QStringList{"sql", "mysql", "postgresql", "sqlite"};
    // The words below are stored in capitals, while SQL accepts select as readily as SELECT;
    // without folding, lower-case queries would miss them. The patterns name both letter cases
    // themselves wherever letters count.
    caseInsensitive = true;
    // Several words have two roles and stand in two classes: LEFT and REPLACE are keywords and
    // functions, SET is a keyword and a type, CHAR and YEAR are functions and types, NULL is a
    // keyword and a literal. Reordering the classes affects all of these.
    keywords = Keywords{
        {"keyword",
         {
             "CREATE", "ALTER", "DROP", "TRUNCATE", "RENAME", "ADD", "MODIFY", "CHANGE", "COLUMN", "TABLE",
             "VIEW", "INDEX", "DATABASE", "SCHEMA", "SELECT", "INSERT", "UPDATE", "DELETE", "REPLACE",
             "INTO", "VALUES", "SET", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "ASC", "DESC",
             "LIMIT", "OFFSET", "TOP", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "ON",
             "USING", "AND", "OR", "NOT", "IN", "EXISTS", "BETWEEN", "LIKE", "IS", "NULL", "ISNULL", "UNION",
             "INTERSECT", "EXCEPT", "MINUS", "ALL", "ANY", "SOME", "PRIMARY", "KEY", "FOREIGN", "REFERENCES",
             "UNIQUE", "CHECK", "DEFAULT", "AUTO_INCREMENT", "BEGIN", "COMMIT", "ROLLBACK", "TRANSACTION",
             "SAVEPOINT", "AS", "DISTINCT", "CASE", "WHEN", "THEN", "ELSE", "END", "IF", "ELSEIF", "ENDIF",
             "WHILE", "LOOP", "REPEAT", "DECLARE", "CURSOR", "FETCH", "CLOSE", "OPEN", "FUNCTION",
             "PROCEDURE", "DIV", "CALL", "FOR", "CONTINUE", "HANDLER", "LEAVE", "GRANT", "TO", "USER",
             "IDENTIFIED", "CASCADE", "FOREIGN_KEY_CHECKS", "COLLATE", "CHARSET", "RETURNS",
         }},
        {"built_in",
         {
             "COUNT", "SUM", "AVG", "MIN", "MAX", "GROUP_CONCAT", "STDDEV", "VARIANCE", "CONCAT", "LENGTH",
             "SUBSTRING", "SUBSTR", "TRIM", "LTRIM", "RTRIM", "UPPER", "LOWER", "REPLACE", "REVERSE", "LEFT",
             "RIGHT", "CHARINDEX", "INSTR", "LOCATE", "POSITION", "ASCII", "CHAR", "NOW", "CURDATE",
             "CURTIME", "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "DATEDIFF", "DATEADD",
             "DATE_FORMAT", "STR_TO_DATE", "ABS", "CEIL", "CEILING", "FLOOR", "ROUND", "TRUNCATE", "MOD",
             "POWER", "SQRT", "RAND", "PI", "SIN", "COS", "TAN", "IFNULL", "NULLIF", "COALESCE", "CAST",
             "CONVERT", "FORMAT",
         }},
        {"type",
         {
             "INT", "INTEGER", "SMALLINT", "TINYINT", "MEDIUMINT", "BIGINT", "DECIMAL", "NUMERIC", "FLOAT",
             "DOUBLE", "REAL", "BIT", "BOOLEAN", "BOOL", "SERIAL", "UNSIGNED", "CHAR", "VARCHAR", "TEXT",
             "TINYTEXT", "MEDIUMTEXT", "LONGTEXT", "BINARY", "VARBINARY", "BLOB", "TINYBLOB", "MEDIUMBLOB",
             "LONGBLOB", "ENUM", "SET", "DATE", "TIME", "DATETIME", "TIMESTAMP", "YEAR", "JSON", "UUID",
             "POINT", "GEOMETRY", "LINESTRING", "POLYGON",
         }},
        {"literal",
         {
             "TRUE", "FALSE", "NULL", "UNKNOWN",
         }},
    };
    // The line comments end in $, which meets the end of each line only because Mode compiles with
    // anchorsMatchLines. In strings a backslash takes the next character with it, so 'it\'s' is
    // one match. For @@name the single-@ pattern cannot start at the first sign, so the second
    // variable pattern covers both. Operators stand last, after the comment patterns that share
    // their characters, and the longer ones precede their prefixes: <= is tried before <, which
    // keeps it in one piece.
    contains = {
        Mode("comment", R"re(--.*$)re"),
        Mode("comment", R"re(\#.*$)re"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("string", R"re('(?:[^'\\]|\\.)*')re"),
        Mode("string", R"re("(?:[^"\\]|\\.)*")re"),
        Mode("number", R"re(\b(?:0[xX][0-9a-fA-F]+|\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)\b)re"),
        Mode("variable", R"re(@[a-zA-Z_][a-zA-Z0-9_]*\b)re"),
        Mode("variable", R"re(@@[a-zA-Z_][a-zA-Z0-9_]*\b)re"),
        Mode("variable", R"re(\$[a-zA-Z_][a-zA-Z0-9_]*\b)re"),
        Mode("class", R"re(`([a-zA-Z_][a-zA-Z0-9_]*)`)re"),
        Mode("function", R"re(\b([a-zA-Z_][a-zA-Z0-9_]*)(?=\s*\())re"),
        Mode("operator", R"re(\+|\-|\*|/|%|=|!=|<>|<=|>=|<|>|\|\||&&)re"),
    };
}
