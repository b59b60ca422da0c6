INSERT INTO equipements (id, code, nom, numero_serie, categorie, statut, date_mise_service,
                         localisation, valeur_acquisition)
VALUES (1, 'EQ-001', 'Groupe électrogène', 'GE-2020-17', 'energie', 'actif', '2020-06-01',
        'Entrepôt A', 12000000);
INSERT INTO ordres_travail (id, numero, equipement_id, type_maintenance, description, statut,
                            date_prevue, technicien_assigne, temps_passe_heures, cout_total, priorite)
VALUES (1, 'OT-001', 1, 'preventive', 'Vidange', 'planifie', '2024-04-01', 'Yao', 0, 0, 'haute');
