INSERT INTO camions_vehicules (id, immatriculation, marque, modele, statut_vehicule, type_vehicule,
                               traceur_gps_id, km_actuel, type_carburant, actif)
VALUES (1, '1234 AB 01', 'Renault', 'Kerax', 'disponible', 'benne', 'GPS-01', 182000, 'gasoil', 1),
       (2, '5678 CD 01', 'Volvo', 'FMX', 'maintenance', 'plateau', 'GPS-02', 95000, 'gasoil', 1);
INSERT INTO camions_missions (id, numero_mission, vehicule_id, conducteur_id, statut, lieu_depart,
                              lieu_arrivee, date_debut, date_fin, date_fin_prevue, distance_km, client)
VALUES (1, 'MIS-001', 1, 1, 'en_cours', 'Abidjan', 'Bouaké', '2024-03-04', '2024-03-05',
        '2024-03-05', 350, 'Ivoire Cacao Export');
INSERT INTO camions_incidents (id, vehicule_id, conducteur_id, type_incident, description, gravite,
                               statut, date_incident, lieu, cout_estime)
VALUES (1, 2, 1, 'panne', 'Embrayage', 'moyenne', 'ouvert', '2024-03-01', 'Yamoussoukro', 450000);
INSERT INTO camions_positions_gps (id, vehicule_id, latitude, longitude, altitude, vitesse, cap,
                                   timestamp, adresse)
VALUES (1, 1, 6.8206, -5.2767, 210, 62, 15, '2024-03-04T14:00:00', 'Yamoussoukro');
