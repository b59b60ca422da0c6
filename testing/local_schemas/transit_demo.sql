INSERT INTO transit_clients (id, code_client, raison_sociale, contact_nom, telephone, ville)
VALUES (1, 'CL001', 'Ivoire Cacao Export', 'Awa Koné', '+225 07 00 00 01', 'Abidjan');
INSERT INTO transit_dossiers (id, numero_dossier, client_id, description_marchandise, statut,
                              date_creation, date_arrivee_prevue, valeur_marchandise,
                              port_embarquement, port_debarquement, mode_transport)
VALUES (1, 'DOS-2024-001', 1, 'Fèves de cacao', 'ouvert', '2024-03-01', '2024-04-10', 25000000,
        'Abidjan', 'Anvers', 'Maritime');
INSERT INTO transit_conteneurs (id, numero_conteneur, type_conteneur, statut, dossier_id,
                                date_arrivee, date_embarquement, port_decharge, poids)
VALUES (1, 'MSCU1234567', '40HC', 'embarque', 1, NULL, '2024-03-05', 'Anvers', 26500);
