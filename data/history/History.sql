-- Template of each user's message history; the messenger copies it to
-- <user folder>/MessageHistory.DAT on first login. Texts in Message, Title,
-- Content and Url are enciphered hex, so they are long text columns.
PRAGMA user_version = 1;

CREATE TABLE Messages (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,  -- never reused: the manager deletes by the IDs it holds
    TeamID INTEGER NOT NULL DEFAULT -1,    -- -1 for a one-to-one message
    Sender TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Receiver TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    SendDateTime REAL NOT NULL DEFAULT 0,  -- days since 1899-12-30, local time
    Font TEXT NOT NULL DEFAULT '',
    Message TEXT NOT NULL DEFAULT ''
);
-- Team pages in ID order (SendDateTime carried so counting needs no rows).
CREATE INDEX MessagesByTeam ON Messages (TeamID, ID, SendDateTime);
-- Both directions of a one-to-one conversation as one range in ID order: the
-- pair of logins, folded as NOCASE folds them, smaller first.
CREATE INDEX MessagesByPair ON Messages (TeamID, min(lower(Sender), lower(Receiver)),
                                         max(lower(Sender), lower(Receiver)), ID, SendDateTime);

CREATE TABLE SystemMessages (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    MessageID INTEGER NOT NULL DEFAULT 0,
    MessageType INTEGER NOT NULL DEFAULT 0,   -- 0 broadcast, else advertisement
    PositionType INTEGER NOT NULL DEFAULT 0,
    "Left" INTEGER NOT NULL DEFAULT 0,
    "Top" INTEGER NOT NULL DEFAULT 0,
    Width INTEGER NOT NULL DEFAULT 0,
    Height INTEGER NOT NULL DEFAULT 0,
    Title TEXT NOT NULL DEFAULT '',
    Content TEXT NOT NULL DEFAULT '',
    Url TEXT NOT NULL DEFAULT '',
    AutoCloseTime INTEGER NOT NULL DEFAULT 0,
    SendDateTime REAL NOT NULL DEFAULT 0     -- when the row was written, local time
);
