INSERT INTO fne_config (id, ncc, company_name, address, tel, mail, environment, balance_sticker, updated_at)
VALUES (1, 'CI-DEMO-0001', 'Démo Négoce CI', 'Plateau, Abidjan', '+225 27 20 00 00 00',
        'contact@demo.ci', 'test', 950, '2024-03-04T10:00:00');
INSERT INTO fne_certifications (id, do_piece, client, total_ht, total_tva, total_ttc, status,
                                fne_reference, certified_at, created_at)
VALUES (1, 'FA00001', 'SIFCA', 100000, 18000, 118000, 'certified', 'FNE-2024-0001',
        '2024-03-02T09:30:00', '2024-03-02T09:00:00'),
       (2, 'FA00002', 'Orange CI', 50000, 9000, 59000, 'error', NULL, NULL, '2024-03-03T11:00:00'),
       (3, 'AV00001', 'SIFCA', 10000, 1800, 11800, 'pending', NULL, NULL, '2024-03-04T08:15:00');
