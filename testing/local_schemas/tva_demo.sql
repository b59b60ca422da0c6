INSERT INTO com_comptes_generaux (id, numero, intitule)
VALUES (1, '443100', 'TVA facturée'), (2, '445200', 'TVA récupérable');
INSERT INTO com_tva (id, code, nom, taux, compte_vente_id, compte_achat_id, actif)
VALUES (1, 'TVA18', 'TVA normale', 18, 1, 2, 1), (2, 'TVA9', 'TVA réduite', 9, 1, 2, 1);
