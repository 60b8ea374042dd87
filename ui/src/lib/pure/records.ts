// The listing records the core answers (get_processes, get_services,
// get_disks, get_ports). Numbers that were not finite arrive as null.

export interface ProcessInfo {
  pid: number;
  user: string;
  cpu: number | null;
  mem: number | null;
  command: string;
  mem_bytes: number;
  time: string;
}

export interface ServiceInfo {
  name: string;
  status: string;
  /** Not read from the listing: always false. */
  enabled: boolean;
  pid: number | null;
  memory: string | null;
  description: string;
}

export interface DiskInfo {
  filesystem: string;
  mount_point: string;
  total: number;
  used: number;
  available: number;
  percent: number | null;
}

export interface PortInfo {
  port: number;
  protocol: string;
  process: string;
  pid: number;
  state: string;
  address: string;
}
