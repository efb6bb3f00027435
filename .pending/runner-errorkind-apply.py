import re,subprocess,os
os.chdir('/work/wt/runner')
def sh(c): subprocess.run(c,shell=True,check=True)
files='''core/result.h core/db/sql.h core/db/transaction.cpp sales/checkout.cpp sales/checkout.h sales/ui/tposform.cpp sales/tests/tst_checkout.cpp sales/salereturn.cpp sales/ui/tfrm_tuihuo.cpp backoffice/points.cpp backoffice/ui/tfrm_memberjifen.cpp backoffice/ui/tfrm_memberprice.cpp backoffice/ui/tfrm_memberinfo.cpp backoffice/members.cpp backoffice/memberprices.cpp backoffice/workbookimport.cpp core/grid/xlsxexport.cpp core/ui/tlistwindow.cpp core/goods/goodslookup.cpp sales/saleentry.cpp core/tests/support/testdb.h'''.split()
sh('git checkout stash@{0} -- '+' '.join(files))
# sql.h: scrollable lives in sqlscrollable.h
p='core/db/sql.h'; s=open(p).read()
s=s.replace('''// The same for a model that moves back and forth over the rows.
Result<QSqlQuery> scrollable(const QSqlDatabase &db, const char *name, const QString &statement,
                             const SqlValues &values = {});
''','')
open(p,'w').write(s)
# helpers.cpp: number helpers pass failures on with their kind
p='core/helpers.cpp'; s=open(p).read()
i=s.index('namespace {\n\n// The helpers\' values bind')
head,tail=s[:i],s[i:]
head=re.sub(r'return fail\((\w+)\.error\(\)\);', r'return fail(\1);', head)
open(p,'w').write(head+tail)
# sql.cpp kinds
p='core/db/sql.cpp'; s=open(p).read()
s=s.replace('''QString failureText(const QSqlDatabase &db, const char *name, const QSqlError &error)
{
    if (looksLost(db, error)) {
        QMutexLocker lock(&watchedMutex);
        if (auto found = watched.find(db.connectionName()); found != watched.end())
            found->lost = true;
        return connectionLostText();
    }
    return refusedText(name, error);
}''','''Failure failure(const QSqlDatabase &db, const char *name, const QSqlError &error)
{
    if (looksLost(db, error)) {
        QMutexLocker lock(&watchedMutex);
        if (auto found = watched.find(db.connectionName()); found != watched.end())
            found->lost = true;
        return fail(connectionLostText(), ErrorKind::ConnectionLost);
    }
    return fail(refusedText(name, error));
}

QString failureText(const QSqlDatabase &db, const char *name, const QSqlError &error)
{
    return failure(db, name, error).error;
}''')
s=s.replace('''bool isConnectionLost(const QString &errorText)
{
    return errorText == connectionLostText();
}

''','')
s=s.replace('''        return fail(connectionLostText());
    }
    return {};
}''','''        return fail(connectionLostText(), ErrorKind::ConnectionLost);
    }
    return {};
}''')
s=re.sub(r'return fail\(Sql::failureText\((db, name, [^;]*)\)\);', r'return Sql::failure(\1);', s)
s=s.replace('return Result<Outcome>(fail(Sql::failureText(db, name, error)));','return Result<Outcome>(Sql::failure(db, name, error));')
s=s.replace('return Result<Outcome>(fail(prepared.error()));','return Result<Outcome>(fail(prepared));')
s=s.replace('''        if (!native->ok())
            return fail(native->error());''','''        if (!native->ok())
            return fail(*native);''')
s=s.replace('''    const QString error = Sql::failureText(db, name, query.lastError());''','''    const Failure error = Sql::failure(db, name, query.lastError());''')
s=s.replace('''    if (Sql::isConnectionLost(error)) {
        dropStatements(db.connectionName());
        return fail(error);
    }''','''    if (error.kind == ErrorKind::ConnectionLost) {
        dropStatements(db.connectionName());
        return error;
    }''')
s=s.replace('''    if (!reused || !reopenFirst(db))
        return fail(error);''','''    if (!reused || !reopenFirst(db))
        return error;''')
s=re.sub(r'return fail\((\w+)\.error\(\)\);', r'return fail(\1);', s)
open(p,'w').write(s)
sh('grep -n "failureText\\|Sql::failure(" core/db/sql.cpp | head -20')
