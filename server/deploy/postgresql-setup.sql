-- glyphery-scores on PostgreSQL 15: a database, a role that owns and migrates its
-- schema, and the role the service runs as, which may only read and add entries
-- (SELECT and INSERT; LISTEN and NOTIFY need no right). Run it once as a superuser:
--
--   sudo -u postgres psql -v ON_ERROR_STOP=1 -f postgresql-setup.sql
--
-- Names can be changed with -v dbname=... -v owner=... -v runner=... . The script sets
-- no password: give each role one afterwards with psql's \password (it asks for it, so
-- it never appears on a command line or in the shell's history), and let the service
-- read it from a pgpass file or PGPASSWORD in its environment.

\if :{?dbname}
\else
\set dbname glyphery
\endif
\if :{?owner}
\else
\set owner glyphery_owner
\endif
\if :{?runner}
\else
\set runner glyphery_scores
\endif

CREATE ROLE :"owner" LOGIN;
CREATE ROLE :"runner" LOGIN;
-- The owner of a database owns its schema public in PostgreSQL 15, so the owner may
-- create the tables there; nobody else may (PUBLIC lost CREATE on it in 15).
CREATE DATABASE :"dbname" OWNER :"owner";
REVOKE ALL ON DATABASE :"dbname" FROM PUBLIC;
GRANT CONNECT ON DATABASE :"dbname" TO :"owner", :"runner";

\connect :"dbname"
GRANT USAGE ON SCHEMA public TO :"runner";
-- Tables that the owner's migrations create from now on: the service may read them
-- and add rows, nothing more (no UPDATE, DELETE, TRUNCATE or DDL).
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public
  GRANT SELECT, INSERT ON TABLES TO :"runner";
