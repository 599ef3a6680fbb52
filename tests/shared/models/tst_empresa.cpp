/*
 * Checks how company and account records are read from JSON, using a shared fixture for the
 * account link and a small inline text for the company.
 */
#include "shared/models/conta_corrente.h"
#include "shared/models/empresa.h"
#include "shared/models/pessoa_conta_corrente.h"
#include "support/record_fixture.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::Json;

class TestEmpresa : public QObject
{
    Q_OBJECT
private slots:
    // An item of a person's accounts: the link's four keys plus the account under "contaCorrente".
    void accountItemReadsAsLinkAndAccount()
    {
        const Json fixture = vn::test::loadFixture(u"models/empresa.json"_s);
        // Works on a copy, so the fixture's own link stays without "contaCorrente" and can serve
        // as the expected output below: the link must read past the nested account and not write
        // it back.
        Json item = fixture.at("PessoaContaCorrente");
        item["contaCorrente"] = fixture.at("ContaCorrente");

        const PessoaContaCorrente link = PessoaContaCorrente::fromJson(item);
        QCOMPARE(vn::json::dump(link.toJson()), vn::json::dump(fixture.at("PessoaContaCorrente")));
        const ContaCorrente account = ContaCorrente::fromJson(item.at("contaCorrente"));
        QCOMPARE(account.descricao, u"CAIXA SALÃO"_s);
        QCOMPARE(link.contaCorrenteId, account.id);
    }

    void companyWithoutTradeName()
    {
        // Only two keys are given; the absent trade name must leave an unset value, not fail the
        // read.
        const Empresa company
            = Empresa::fromJson(vn::json::parse(R"({"id": 1, "razaoSocial": "Dois Irmãos Ltda"})"));
        QVERIFY(!company.nomeFantasia);
        QCOMPARE(company.razaoSocial, u"Dois Irmãos Ltda"_s);
    }
};

QTEST_GUILESS_MAIN(TestEmpresa)
#include "tst_empresa.moc"
