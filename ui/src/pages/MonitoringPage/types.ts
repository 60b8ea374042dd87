// Records the Monitoring page reads out of the detail command (the core's
// listing records are in lib/records).

export interface LoggedInUser {
  user: string;
  ip: string;
  since: string;
}

export interface Container {
  name: string;
  status: string;
  image: string;
}

export interface ServiceState {
  name: string;
  active: boolean;
}

export interface WebRequest {
  ip: string;
  url: string;
  status: string;
  time: string;
}

export interface WebTotals {
  total: number;
  unique: number;
  errors: number;
}

/** Everything one run of the detail command tells. */
export interface DetailData {
  users: LoggedInUser[];
  connections: number;
  swap: { used: number; total: number };
  /** How many processes the server runs (the process list holds only the busiest). */
  processTotal: number;
  sshFailures: number;
  docker: boolean;
  containers: Container[];
  services: ServiceState[];
  /** null when the log section was missing: the page then keeps the list it has. */
  webRequests: WebRequest[] | null;
  webTotals: WebTotals;
}
